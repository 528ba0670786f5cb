// frmRichBox: the insert-field menus, the pop-up menu and its clipboard commands.
#include "frmRichBox.h"

#include "RichPola.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Dynamic property holding the text an entry inserts; the group handler reads it on every trigger,
// so the "(brak)" entry, made with an empty text, inserts an empty string.
const char* const PoleTekst = "dzPoleTekst"; // the text a pop-up entry inserts
// Set once the first field of a group has taken over the "(brak)" entry, so that later fields of
// the same group are appended as new entries instead.
const char* const Zajety = "dzZajety";       // the entry "(brak)" shows a field

// Doubles every ampersand so that a field name is shown literally rather than marking a shortcut
// letter; "A&B" becomes "A&&B".
QString caption(const QString& name)
{
    return QString(name).replace(u'&', QStringLiteral("&&"));
}

// An entry that inserts a field.
QAction* poleAkcja(QMenu* menu, const QString& name, const QString& text)
{
    QAction* a = menu->addAction(caption(name));
    a->setProperty(PoleTekst, text);
    return a;
}

} // namespace

// Builds the pop-up menu. It starts with a disabled "Wstaw pole" submenu holding seven group
// submenus, each beginning with a "(brak)" entry, and follows it with the clipboard commands.
void frmRichBox::budujMenu()
{
    m_mnuWstaw = new QMenu(this);
    m_mnuWstaw->setObjectName(QStringLiteral("mnuWstaw"));
    auto* pola = new QMenu(QStringLiteral("Wstaw pole"), m_mnuWstaw);
    pola->setObjectName(QStringLiteral("mnuPola"));
    m_mnuPola = m_mnuWstaw->addMenu(pola);
    // Stays disabled until setRMenu reads at least one field.
    m_mnuPola->setEnabled(false);
    for (int n = 1; n <= 7; ++n) {
        auto* grupa = new QMenu(QStringLiteral("Wstaw grupa %1").arg(n), pola);
        grupa->setObjectName(QStringLiteral("mnuPolaGrupa%1").arg(n));
        // Only the first group is visible at first; setRMenu shows the others as their headings
        // arrive.
        pola->addMenu(grupa)->setVisible(n == 1);
        QAction* brak = poleAkcja(grupa, QStringLiteral("(brak)"), QString());
        brak->setObjectName(QStringLiteral("mnuGrupa%1").arg(n));
        // One handler per group covers every entry, including those setRMenu adds later, because
        // it reads the entry's property when triggered.
        connect(grupa, &QMenu::triggered, this,
                [this](QAction* a) { PoleWstaw(a->property(PoleTekst).toString()); });
        // m_grupy holds the groups at indices 0 to 6, one below their numbers.
        m_grupy[n - 1] = grupa;
    }
    m_mnuWstaw->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));

    auto command = [this](const char* name, const QString& text, auto slot) {
        QAction* a = m_mnuWstaw->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only the plain text of the selection reaches the clipboard, so formatting is lost. The
    // selection is removed after it is copied.
    m_mnuWytnij = command("mnuWytnij", QStringLiteral("Wy&tnij"), [this, clipboard] {
        QTextCursor c = m_rtfData->textCursor();
        clipboard->clear();
        clipboard->setText(c.selection().toPlainText());
        c.removeSelectedText();
    });
    m_mnuKopiuj = command("mnuKopiuj", QStringLiteral("&Kopiuj"), [this, clipboard] {
        clipboard->clear();
        clipboard->setText(m_rtfData->textCursor().selection().toPlainText());
    });
    // Paste goes through PoleWstaw, so it inserts plain text at the cursor and returns focus to
    // the editor.
    m_mnuWklej =
        command("mnuWklej", QStringLiteral("Wkl&ej"), [this, clipboard] { PoleWstaw(clipboard->text()); });
    m_mnuUsun =
        command("mnuUsun", QStringLiteral("&Usuń"), [this] { m_rtfData->textCursor().removeSelectedText(); });
    m_mnuWstaw->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    m_mnuZaznacz =
        command("mnuZaznacz", QStringLiteral("Zaznacz &wszystko"), [this] { m_rtfData->selectAll(); });
}

// Enables the entries from the state at the moment of showing. Paste needs non-empty clipboard
// text, and cut, copy and delete need a selection. Select all and the field submenu are left as
// they are.
void frmRichBox::mnuWstawPokaz(const QPoint& globalPos)
{
    const bool selected = m_rtfData->textCursor().hasSelection();
    m_mnuWklej->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    m_mnuUsun->setEnabled(selected);
    m_mnuKopiuj->setEnabled(selected);
    m_mnuWytnij->setEnabled(selected);
    m_mnuWstaw->popup(globalPos);
}

// Spreads the parsed fields over the menus. A field of group 0 is a heading that titles and shows
// the next group menu; headings past the seventh are only counted. A field of group g > 0 goes
// into group menu g.
void frmRichBox::setRMenu(const QString& definicja)
{
    const RichPolaWynik wynik = RichPolaCzytaj(definicja);
    int naglowki = 0;
    for (const RichPole& pole : wynik.pola) {
        const int grupa = pole.Grupa();
        if (grupa == 0) {
            ++naglowki;
            if (naglowki <= 7) {
                QMenu* menu = m_grupy[naglowki - 1];
                menu->setTitle(caption(pole.nazwa));
                menu->menuAction()->setVisible(true);
            }
        } else if (grupa > 0) {
            QMenu* menu = m_grupy[grupa - 1];
            // The first action of a group menu is always the "(brak)" entry built in budujMenu.
            QAction* brak = menu->actions().constFirst(); // "(brak)" until the group's first field
            if (!brak->property(Zajety).toBool()) {
                brak->setText(caption(pole.nazwa));
                brak->setProperty(PoleTekst, pole.Tekst());
                brak->setProperty(Zajety, true);
            } else {
                poleAkcja(menu, pole.nazwa, pole.Tekst());
            }
        }
        // Every field, headings included, is also added to m_mnuInsert with its text as the action
        // data.
        QAction* item = m_mnuInsert->addAction(caption(pole.nazwa));
        item->setData(pole.Tekst());
    }
    // Raised only after the loop, so the fields read before the error stay in the menus.
    if (wynik.blad)
        throw *wynik.blad;
    if (!wynik.pola.isEmpty()) {
        Przycisk(QStringLiteral("Insert"))->setEnabled(true);
        m_mnuPola->setEnabled(true);
    }
}

// Focuses the editor and inserts at its cursor, replacing any selection. Setting the cursor back
// leaves the caret after the inserted text.
void frmRichBox::PoleWstaw(const QString& tekst)
{
    m_rtfData->setFocus();
    QTextCursor c = m_rtfData->textCursor();
    c.insertText(tekst);
    m_rtfData->setTextCursor(c);
}
