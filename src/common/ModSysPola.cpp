#include "ModSysPola.h"

#include "DzError.h"
#include "ModSysForm.h"
#include "VorClick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>
#include <utility>

namespace {

const char* const LimitProperty = "dzTekstLimit";
const char* const LockedProperty = "dzTylkoOdczyt";

// The widget of an input that takes the text (the line edit of a VorClick).
QWidget* poleTekstu(QWidget* kontrolka)
{
    if (auto* click = qobject_cast<VorClick*>(kontrolka))
        return click->Edit();
    return kontrolka;
}

bool tylkoOdczyt(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->isReadOnly();
    return !w->isEnabled();
}

// Locks or unlocks an input; false for a kind this switch leaves alone.
bool zablokuj(QWidget* w, bool on)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(on);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setReadOnly(on);
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setReadOnly(on);
    else if (qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
        ControlEnable(w, !on);
    else
        return false;
    return true;
}

} // namespace

void TekstLimit(QPlainTextEdit* edit, int znaki)
{
    if (!edit)
        return;
    const bool polaczony = edit->property(LimitProperty).isValid();
    edit->setProperty(LimitProperty, znaki);
    if (polaczony)
        return;
    // Where the last change inserted its text; it is cut once the change is over (textChanged), not
    // while the document is still being changed.
    auto wstawione = std::make_shared<std::pair<int, int>>(0, 0);
    QTextDocument* doc = edit->document();
    QObject::connect(doc, &QTextDocument::contentsChange, edit, [wstawione](int position, int, int added) {
        *wstawione = {position, added};
    });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, doc, wstawione] {
        const int limit = edit->property(LimitProperty).toInt();
        const int nadmiar = limit > 0 ? doc->characterCount() - 1 - limit : 0;
        const auto [position, added] = *wstawione;
        *wstawione = {0, 0};
        if (nadmiar <= 0)
            return;
        // The end of what was just inserted goes, as much as is too much (the end of the text when the
        // change is not known).
        const int koniec = added > 0 ? std::min(position + added, doc->characterCount() - 1)
                                     : doc->characterCount() - 1;
        QTextCursor c(doc);
        c.setPosition(std::max(0, koniec - nadmiar));
        c.setPosition(koniec, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
}

void PolaWiaz(const jet::Database& database, const QString& tabela, const QList<PoleKontrolki>& pola)
{
    const jet::TableDefs defs = database.TableDefs();
    const jet::TableDef& def = defs.Item(tabela);
    for (const PoleKontrolki& p : pola) {
        const jet::FieldDef& pole = def.Field(QLatin1String(p.pole));
        if (pole.Type != jet::dbText)
            continue;
        const int znaki = pole.Size > 0 && pole.Size <= 255 ? pole.Size : 255;
        QWidget* w = poleTekstu(p.kontrolka);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setMaxLength(znaki);
        else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            TekstLimit(e, znaki);
        else
            throw DzError(13, QStringLiteral("Pole %1.%2 nie ma pola tekstowego w oknie.").arg(tabela, pole.Name),
                          QStringLiteral("PolaWiaz"));
    }
}

void FormEdycjaUstaw(QWidget* form, bool edycja)
{
    for (QWidget* kontrolka : FormControls(form)) {
        QWidget* w = poleTekstu(kontrolka);
        const bool przezNas = w->property(LockedProperty).toBool();
        if (edycja) {
            if (przezNas) {
                w->setProperty(LockedProperty, QVariant());
                zablokuj(w, false);
            }
        } else if (!przezNas && !tylkoOdczyt(w) && zablokuj(w, true)) {
            w->setProperty(LockedProperty, true);
        }
    }
}
