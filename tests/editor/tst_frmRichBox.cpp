/*
 * Qt Test suite for the frmRichBox rich-text editor window. It runs against a fake main window and
 * a fake desktop that records message boxes and file dialogs and answers them from a queue.
 * Helpers in the anonymous namespace read state back as short strings: the pop-up's field groups,
 * the Insert list, per-character bold, and paragraph indents in twips. Each slot builds its own
 * frmRichBox. init and cleanup give every test fresh fakes and an empty clipboard, and the _data
 * slots feed rows to the matching test through QFETCH.
 */
#include "../platform/rtf/RtfDescribe.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "ModSysSettings.h"
#include "RichPola.h"
#include "frmRichBox.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <memory>

namespace {

// The pop-up's visible groups with their entries, "Osoba[Nazwisko,Imię] Firma[Nazwa]".
QString groups(const frmRichBox& box)
{
    QStringList out;
    // Only groups 1 to 7 are read, so the eighth heading in rmenu's data appears in the Insert
    // list but never here.
    for (int n = 1; n <= 7; ++n) {
        QMenu* menu = box.mnuPolaGrupa(n);
        // Hidden groups are skipped, but a visible group with no fields still lists its "(brak)"
        // entry, as in "B[(brak)]".
        if (!menu->menuAction()->isVisible())
            continue;
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text();
        // Gives one "title[entry,entry]" item per group; an empty-definition box yields "Wstaw
        // grupa 1[(brak)]".
        out << menu->title() + QLatin1Char('[') + entries.join(u',') + QLatin1Char(']');
    }
    return out.join(u' ');
}

// Flattens the Insert button's menu into comma-joined texts; an empty menu gives an empty string,
// matching the QString() in the empty-definition row.
QString insertList(const frmRichBox& box)
{
    QStringList out;
    for (QAction* a : box.mnuInsert()->actions())
        out << a->text();
    return out.join(u',');
}

// Selects characters from..to of the editor.
void select(frmRichBox& box, int from, int to)
{
    QTextCursor c = box.rtfData()->textCursor();
    // The anchor goes to from and the position to to; equal values leave no selection and only
    // place the cursor, as select(box, 2, 2) does.
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box.rtfData()->setTextCursor(c);
}

// Whether each character of the text is bold, as a string of 'b' and '-'.
QString boldMap(const frmRichBox& box)
{
    // Walks every fragment of every block and writes one mark per character, treating weights from
    // DemiBold up as bold. "a{\b bc}d" gives "-bb-"; block separators belong to no fragment and
    // add no mark.
    QString out;
    const QTextDocument* doc = box.rtfData()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out += QString(it.fragment().length(),
                           it.fragment().charFormat().fontWeight() >= QFont::DemiBold ? u'b' : u'-');
    return out;
}

int indentOf(const frmRichBox& box, int block)
{
    // Reads the block's left margin in pixels and converts it to twips; the indent test expects
    // 200 after two Alt+Right presses.
    return rtf::PxToTwips(box.rtfData()->document()->findBlockByNumber(block).blockFormat().leftMargin());
}

} // namespace

class tst_frmRichBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeMainWindow> m_main;
    // Records message boxes in msgBoxes and file-open calls in fileOpens, and answers those
    // dialogs from fileOpenAnswers.
    std::unique_ptr<FakeDesktop> m_desktop;

private slots:
    // Runs before every test slot, so recorded dialogs and queued answers never carry over between
    // tests.
    void init()
    {
        m_main = std::make_unique<FakeMainWindow>();
        // Default main-window geometry; loadsPlacedWithItsToolbar moves it to x = 900 to check
        // placement away from the screen's left edge.
        m_main->setGeometry(100, 40, 1000, 700);
        m_desktop = std::make_unique<FakeDesktop>();
        // popupCommands expects Wklej to be disabled at first, which holds only with an empty
        // clipboard.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // The fakes are destroyed in the reverse of their creation order.
        m_desktop.reset();
        m_main.reset();
    }

    // Members at load, the toolbar in the order of its buttons and the window's place within the main
    // window's frame (also when the main window does not start at the screen's left edge).
    void loadsPlacedWithItsToolbar()
    {
        m_main->setGeometry(900, 40, 1000, 700);
        frmRichBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("Szablon"));
        QVERIFY(box.RTFTools());
        QCOMPARE(box.TextLength, 0);
        QVERIFY(!box.Zapisz);

        QStringList items;
        // Turns each toolbar entry into a string: a separator becomes "|", an embedded combo box
        // gives its objectName, and any other action gives "data=tooltip".
        for (QAction* a : box.toolbarRTF()->actions()) {
            if (a->isSeparator())
                items << QStringLiteral("|");
            else if (QWidget* w = box.toolbarRTF()->widgetForAction(a); w && qobject_cast<QComboBox*>(w))
                items << w->objectName();
            else
                items << a->data().toString() + QLatin1Char('=') + a->toolTip();
        }
        QCOMPARE(items, QStringList({"File=Wczytaj z pliku", "|", "cmbFontName", "cmbFontSize", "|",
                                     "Bold=Pogrubienie", "Italic=Kursywa", "Underline=Podkreślenie", "|",
                                     "Left=Wyrównaj do lewej", "Center=Wyśrodkuj", "Right=Wyrównaj do prawej",
                                     "|", "Bullet=Wypunktowanie", "Indent-=Zmniejsz wcięcie",
                                     "Indent+=Zwiększ wcięcie", "|", "Insert=Wstaw pole"}));
        // Insert and the pop-up's fields stay disabled until setRMenu receives a non-empty
        // definition that raises no error.
        QVERIFY(!box.Przycisk(QStringLiteral("Insert"))->isEnabled());
        QVERIFY(!box.mnuPola()->isEnabled());
        // The size list has 33 entries, ending at 72.
        QCOMPARE(box.cmbFontSize()->count(), 33);
        QCOMPARE(box.cmbFontSize()->itemText(32), QStringLiteral("72"));
        QCOMPARE(box.cmbFontName()->currentText(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(box.cmbFontSize()->currentText(), QStringLiteral("8.25"));

        const QRect main = m_main->frameGeometry();
        // The window sits 35 pixels below the main frame's top, is 630 high, and reaches into the
        // main window's right half.
        QCOMPARE(box.y(), main.top() + 35);
        QCOMPARE(box.frameGeometry().height(), 630);
        QVERIFY(box.frameGeometry().width() >= 500);
        QVERIFY2(main.contains(box.frameGeometry()), "the window lies within the main window");
        QVERIFY(box.frameGeometry().right() > main.center().x());

        // Child widget positions are compared only after the window is shown and exposed, once its
        // layout has run.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const int top = box.rtfData()->y();
        // Hiding the toolbar moves the editor up while keeping it above the Zapisz button; showing
        // the toolbar again restores the editor's y.
        box.setRTFTools(false);
        QVERIFY(!box.toolbarRTF()->isVisible());
        QVERIFY(box.rtfData()->y() < top);
        QVERIFY(box.rtfData()->geometry().bottom() < box.cmdZapisz()->y());
        box.setRTFTools(true);
        QVERIFY(box.toolbarRTF()->isVisible());
        QCOMPARE(box.rtfData()->y(), top);
    }

    // Definitions are ';'-separated entries. The rows show that "0-" starts a heading, and that
    // n-Name (n from 1 to 7) files Name under the nth heading or under "Wstaw grupa n" when there
    // is none. The name starts at the third character whatever the second is, so "1xR&D" gives
    // "R&D", and the menu text doubles the '&'.
    void rmenu_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("list");
        QTest::addColumn<long>("error");

        const QString example = QStringLiteral("0-Osoba;1-Nazwisko;1-Imię;0-Firma;2-Nazwa");
        const QString exampleGroups = QStringLiteral("Osoba[Nazwisko,Imię] Firma[Nazwa]");
        const QString exampleList = QStringLiteral("Osoba,Nazwisko,Imię,Firma,Nazwa");
        // A trailing ';' leaves an empty last piece, which is ignored rather than reported.
        QTest::newRow("example") << example << exampleGroups << exampleList << 0L;
        QTest::newRow("trailing separator") << example + u';' << exampleGroups << exampleList << 0L;
        // The rows show that without headings only group 1 is visible: "2-Dwa" goes to a hidden
        // group and "9-Poza" to none, yet all appear in the Insert list.
        QTest::newRow("no headings") << QStringLiteral("1-Jeden;2-Dwa;9-Poza;1xR&D")
                                     << QStringLiteral("Wstaw grupa 1[Jeden,R&&D]")
                                     << QStringLiteral("Jeden,Dwa,Poza,R&&D") << 0L;
        QTest::newRow("eighth heading")
            << QStringLiteral("0-A;0-B;0-C;0-D;0-E;0-F;0-G;0-H;1-x")
            << QStringLiteral("A[x] B[(brak)] C[(brak)] D[(brak)] E[(brak)] F[(brak)] G[(brak)]")
            << QStringLiteral("A,B,C,D,E,F,G,H,x") << 0L;
        // Processing stops at the case-insensitive duplicate "nazwa", so "Dalej" is never added to
        // the menu or the list.
        QTest::newRow("duplicate ignoring case")
            << QStringLiteral("0-Osoba;1-Nazwa;2-nazwa;1-Dalej") << QStringLiteral("Osoba[Nazwa]")
            << QStringLiteral("Osoba,Nazwa") << ErrRichKluczPowtorzony;
        // An empty piece between separators, or one shorter than two characters, stops processing
        // with ErrRichWpisZaKrotki; entries before it are kept.
        QTest::newRow("empty entry") << QStringLiteral("1-a;;1-b") << QStringLiteral("Wstaw grupa 1[a]")
                                     << QStringLiteral("a") << ErrRichWpisZaKrotki;
        QTest::newRow("one character") << QStringLiteral("1-a;1") << QStringLiteral("Wstaw grupa 1[a]")
                                       << QStringLiteral("a") << ErrRichWpisZaKrotki;
        QTest::newRow("empty definition")
            << QString() << QStringLiteral("Wstaw grupa 1[(brak)]") << QString() << 0L;
    }

    void rmenu()
    {
        QFETCH(QString, definition);
        QFETCH(QString, groups);
        QFETCH(QString, list);
        QFETCH(long, error);
        frmRichBox box;
        long raised = 0;
        // Errors arrive as a thrown DzError whose number is compared; raised stays 0 when nothing
        // is thrown.
        try {
            box.setRMenu(definition);
        } catch (const DzError& e) {
            raised = e.number();
        }
        QCOMPARE(raised, error);
        QCOMPARE(::groups(box), groups);
        QCOMPARE(insertList(box), list);
        // Fields that were added before an error still leave Insert disabled, and so does an empty
        // definition.
        const bool enabled = error == 0 && !definition.isEmpty();
        QCOMPARE(box.Przycisk(QStringLiteral("Insert"))->isEnabled(), enabled);
        QCOMPARE(box.mnuPola()->isEnabled(), enabled);
    }

    // A field replaces the selection, from a group of the pop-up or from the button's list; "(brak)"
    // inserts nothing in place of the selection.
    void insertsFields()
    {
        frmRichBox box;
        box.setRMenu(QStringLiteral("0-Osoba;1-Nazwisko;1-Imię"));
        box.setText(QStringLiteral("Pan X, Y"));
        // Characters 4..5 are "X". The second entry of group 1 is "Imię", and it is written with
        // an '@' prefix.
        select(box, 4, 5);
        box.mnuPolaGrupa(1)->actions().at(1)->trigger();
        QCOMPARE(box.rtfData()->toPlainText(), QStringLiteral("Pan @Imię, Y"));
        // In "Pan @Imię, Y", position 11 is "Y". The first Insert entry is the heading "Osoba", so
        // headings can be inserted too.
        select(box, 11, 12);
        box.mnuInsert()->actions().at(0)->trigger();
        QCOMPARE(box.rtfData()->toPlainText(), QStringLiteral("Pan @Imię, @Osoba"));

        frmRichBox bare;
        bare.setText(QStringLiteral("abc"));
        select(bare, 0, 2);
        // With no definition, group 1 holds only "(brak)". Triggering it deletes the selected "ab"
        // and inserts nothing.
        bare.mnuPolaGrupa(1)->actions().at(0)->trigger();
        QCOMPARE(bare.rtfData()->toPlainText(), QStringLiteral("c"));
    }

    // A limit of 0 means no limit. A non-zero length is the count the warning must report.
    void lengthCheck_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length"); // 0: accepted
        QTest::newRow("no limit") << 0 << QString(300, u'x') << 0;
        QTest::newRow("at the limit") << 10 << QStringLiteral("abcdefghij") << 0;
        QTest::newRow("over the limit") << 10 << QStringLiteral("abcdefghijk") << 11;
        // A line break counts as one character, so "abcd\nefghi" is 10 characters.
        QTest::newRow("a line break counts one") << 10 << QStringLiteral("abcd\nefghi") << 0;
        // The emoji takes two UTF-16 code units but counts as one, giving 10 characters.
        QTest::newRow("characters, not code units") << 10 << QStringLiteral("ąęśćżźńół😀") << 0;
        QTest::newRow("two line breaks over") << 10 << QStringLiteral("abcd\n\nefghi") << 11;
    }

    void lengthCheck()
    {
        QFETCH(int, limit);
        QFETCH(QString, text);
        QFETCH(int, length);
        frmRichBox box;
        box.setText(text);
        // The limit is set after the text because it is checked only when Zapisz is clicked.
        box.TextLength = limit;
        box.show();
        box.cmdZapisz()->click();
        if (length == 0) {
            QVERIFY(m_desktop->msgBoxes.isEmpty());
            QVERIFY(box.Zapisz);
            QVERIFY(!box.isVisible());
            return;
        }
        // Too long a text gives exactly one OK/Information message; the window stays open and
        // Zapisz stays false.
        QCOMPARE(m_desktop->msgBoxes.size(), 1);
        QCOMPARE(m_desktop->msgBoxes.first().text,
                 QStringLiteral(
                     "Przekroczony rozmiar tekstu. Do pola można wprowadzić tekst o długości do %1 znaków. "
                     "Edytowany tekst ma %2 znaków")
                     .arg(limit)
                     .arg(length));
        QCOMPARE(m_desktop->msgBoxes.first().style, Msg::OK | Msg::Information);
        QVERIFY(!box.Zapisz);
        QVERIFY(box.isVisible());
    }

    // Bold by button and by Ctrl+B: partly bold becomes bold, bold becomes plain, plain becomes bold;
    // with nothing selected the text typed next.
    void boldToggle_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("after");
        QTest::newRow("plain") << QStringLiteral("{\\rtf1 abcd\\par}") << QStringLiteral("bbbb");
        QTest::newRow("bold") << QStringLiteral("{\\rtf1\\b abcd\\par}") << QStringLiteral("----");
        QTest::newRow("partly bold") << QStringLiteral("{\\rtf1 a{\\b bc}d\\par}") << QStringLiteral("bbbb");
    }

    void boldToggle()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, after);
        // Each case runs twice on a fresh box, once by the Bold action and once by Ctrl+B, and
        // both must give the same map.
        for (const bool byKey : {false, true}) {
            frmRichBox box;
            box.setText(rtf);
            select(box, 0, 4);
            if (byKey)
                QTest::keyClick(box.rtfData(), Qt::Key_B, Qt::ControlModifier);
            else
                box.Przycisk(QStringLiteral("Bold"))->trigger();
            QCOMPARE(boldMap(box), after);
            // The Bold button is checked exactly when every selected character ends up bold.
            QCOMPARE(box.Przycisk(QStringLiteral("Bold"))->isChecked(), after == QStringLiteral("bbbb"));
        }

        frmRichBox box;
        box.setText(QStringLiteral("{\\rtf1 ab\\par}"));
        // With the cursor at the end and nothing selected, Ctrl+B changes only the typing format,
        // so "cd" comes out bold and "ab" stays plain.
        select(box, 2, 2);
        QTest::keyClick(box.rtfData(), Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(box.rtfData(), QStringLiteral("cd"));
        QCOMPARE(boldMap(box), QStringLiteral("--bb"));
    }

    // Alignment, bullets and indents over the selected paragraphs, by keys, and the buttons following.
    void paragraphCommands()
    {
        frmRichBox box;
        box.setText(QStringLiteral("jeden\ndwa\ntrzy"));
        QTextEdit* e = box.rtfData();
        // Positions 0..7 reach into "dwa", so the selection spans the first two paragraphs.
        select(box, 0, 7); // jeden, dwa
        QTest::keyClick(e, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(box.Przycisk(QStringLiteral("Center"))->isChecked());
        // Position 11 lies inside "trzy", whose alignment differs, so Left shows as checked and
        // Center does not.
        select(box, 0, 11); // mixed alignments
        QVERIFY(box.Przycisk(QStringLiteral("Left"))->isChecked());
        QVERIFY(!box.Przycisk(QStringLiteral("Center"))->isChecked());
        QTest::keyClick(e, Qt::Key_R, Qt::ControlModifier);
        // Only the horizontal bits are compared, because the stored alignment may carry other
        // flags.
        QCOMPARE(e->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);

        select(box, 0, 7);
        QTest::keyClick(e, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(box.Przycisk(QStringLiteral("Bullet"))->isChecked());
        // With mixed bullets the button is unchecked. The command then bullets all three
        // paragraphs into one shared list, and running it again removes every bullet.
        select(box, 0, 11); // two of three bulleted: all get bullets
        QVERIFY(!box.Przycisk(QStringLiteral("Bullet"))->isChecked());
        box.RTFKomenda(QStringLiteral("Bullet"));
        QVERIFY(e->document()->lastBlock().textList());
        QCOMPARE(e->document()->begin().textList(), e->document()->lastBlock().textList());
        box.RTFKomenda(QStringLiteral("Bullet"));
        for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
            QVERIFY(!b.textList());

        select(box, 0, 0);
        QTest::keyClick(e, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(e, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(indentOf(box, 0), 200);
        // With differing indents, Indent+ changes nothing, so the first paragraph stays at 200 and
        // the second at 0.
        select(box, 0, 11); // different indents: nothing changes
        box.RTFKomenda(QStringLiteral("Indent+"));
        QCOMPARE(indentOf(box, 0), 200);
        QCOMPARE(indentOf(box, 1), 0);
        select(box, 0, 0);
        // Three Alt+Left presses from 200 stop at 0, one more than the two that were needed.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(e, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(indentOf(box, 0), 0);
        // Paragraph commands must leave the plain text unchanged.
        QCOMPARE(e->toPlainText(), QStringLiteral("jeden\ndwa\ntrzy"));
    }

    // A size applies when the box's text reads as a number above 0; a font name applies as chosen.
    void fontBoxes()
    {
        frmRichBox box;
        box.setText(QStringLiteral("abc"));
        select(box, 0, 1);
        // "14" applies, "abc" and "0" are ignored, and "10.5 pt" is read as 10.5, so the last
        // accepted value is 10.5.
        for (const char* typed : {"14", "abc", "0", "10.5 pt"}) {
            box.cmbFontSize()->setEditText(QString::fromLatin1(typed));
            QTest::keyClick(box.cmbFontSize(), Qt::Key_Return);
        }
        box.cmbFontName()->setEditText(QStringLiteral("DejaVu Serif"));
        QTest::keyClick(box.cmbFontName(), Qt::Key_Return);
        QTextCursor c(box.rtfData()->document());
        // A cursor at position 1 reports the format of character 0, the one selected above.
        c.setPosition(1);
        QCOMPARE(c.charFormat().fontPointSize(), 10.5);
        QCOMPARE(c.charFormat().property(QTextFormat::FontFamilies).toStringList(),
                 QStringList{"DejaVu Serif"});
        // A selection of mixed sizes leaves the size box showing its previous value; character 2,
        // which was never changed, shows the default 8.25.
        select(box, 0, 3); // mixed sizes leave the box as it was
        QCOMPARE(box.cmbFontSize()->currentText(), QStringLiteral("10.5"));
        select(box, 2, 3);
        QCOMPARE(box.cmbFontSize()->currentText(), QStringLiteral("8.25"));
    }

    // The pop-up enables its commands for the selection and the clipboard; Usuń deletes the selection.
    void popupCommands()
    {
        frmRichBox box;
        box.show();
        box.setText(QStringLiteral("Ala ma kota"));
        // The right-click lands with no selection and an empty clipboard, so only Zaznacz (select
        // all) is enabled.
        QTest::mouseClick(box.rtfData()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(box.mnuWstaw()->isVisible());
        QVERIFY(!box.mnuKopiuj()->isEnabled());
        QVERIFY(!box.mnuWytnij()->isEnabled());
        QVERIFY(!box.mnuUsun()->isEnabled());
        QVERIFY(!box.mnuWklej()->isEnabled());
        QVERIFY(box.mnuZaznacz()->isEnabled());
        box.mnuWstaw()->hide();

        box.mnuZaznacz()->trigger();
        // mnuWstawPokaz reopens the pop-up at a point and refreshes its enabled states for the
        // current selection and clipboard.
        box.mnuWstawPokaz(QPoint(10, 10));
        box.mnuWstaw()->hide();
        box.mnuKopiuj()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ala ma kota"));
        select(box, 4, 7);
        box.mnuWstawPokaz(QPoint(10, 10));
        QVERIFY(box.mnuUsun()->isEnabled() && box.mnuKopiuj()->isEnabled() && box.mnuWklej()->isEnabled());
        box.mnuWstaw()->hide();
        // Deleting characters 4..7 ("ma ") from "Ala ma kota" leaves "Ala kota".
        box.mnuUsun()->trigger();
        QCOMPARE(box.rtfData()->toPlainText(), QStringLiteral("Ala kota"));
        select(box, 4, 8);
        box.mnuWstawPokaz(QPoint(10, 10));
        box.mnuWstaw()->hide();
        box.mnuWytnij()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kota"));
        // The cut "kota" replaces "Ala" in "Ala ", giving "kota ".
        select(box, 0, 3);
        box.mnuWklej()->trigger();
        QCOMPARE(box.rtfData()->toPlainText(), QStringLiteral("kota "));
    }

    // A text round trip keeps formatting and Polish letters; Zapisz hands "MS Shell Dlg;" back as
    // "MS Sans Serif;" (exact case only).
    void textOnSave()
    {
        // Two font-table entries differ only in letter case. \fs20 is in half points, so the
        // description shows size 10.
        const QString given = QStringLiteral(
            "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fnil\\fcharset238 MS Shell Dlg;}{\\f1\\fnil ms shell "
            "dlg;}}"
            "\\qc\\f0\\fs20\\b Za\\'bf\\'f3\\'b3\\'e6\\b0\\f1\\i  g\\u281\\'ea\\'9cl\\'b9\\par}");
        frmRichBox box;
        box.setText(given);
        frmRichBox copy;
        // The text from Text() is loaded into a second box to check the round trip.
        copy.setText(box.Text());
        QCOMPARE(RtfDescribe(*copy.rtfData()->document()),
                 QStringLiteral("c |{b 10 MS Shell Dlg}Zażółć|{i 10 ms shell dlg} gęślą"));

        box.show();
        box.cmdZapisz()->click();
        // Saving replaces only the exactly-cased "MS Shell Dlg;", in the RTF and in the document's
        // first run alike; the lower-case entry is kept.
        QVERIFY(box.Zapisz);
        const QString saved = box.Text();
        QVERIFY(saved.contains(QStringLiteral("MS Sans Serif;")));
        QVERIFY(!saved.contains(QStringLiteral("MS Shell Dlg;")));
        QVERIFY(saved.contains(QStringLiteral("ms shell dlg;")));
        QCOMPARE(box.rtfData()->document()->begin().begin().fragment().charFormat().property(
                     QTextFormat::FontFamilies),
                 QVariant(QStringList{"MS Sans Serif"}));
    }

    // Anuluj, Esc and the close box hand nothing back; the edited text stays readable.
    void cancelPaths()
    {
        frmRichBox box;
        box.setText(QStringLiteral("stary"));
        box.show();
        // The first save sets Zapisz; each cancel path below must clear it again.
        box.cmdZapisz()->click();
        QVERIFY(box.Zapisz);

        box.show();
        box.rtfData()->setPlainText(QStringLiteral("nowy"));
        box.cmdAnuluj()->click();
        QVERIFY(!box.Zapisz);
        QVERIFY(!box.isVisible());
        // Anuluj hands nothing back, but Text() still returns the edited content.
        QVERIFY(box.Text().contains(QStringLiteral("nowy")));

        // Zapisz is forced to true before each path so that clearing it can be observed.
        box.Zapisz = true;
        box.show();
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.Zapisz);
        QVERIFY(!box.isVisible());

        box.Zapisz = true;
        box.show();
        // close() returns true, meaning the close is accepted, and it clears Zapisz.
        QVERIFY(box.close());
        QVERIFY(!box.Zapisz);
    }

    // "Wczytaj z pliku": the documents folder and the filter, its own title; a word processor's file
    // replaces the content; a cancel or a file that is not RTF leaves it; the program's folder is current.
    void loadsFromFile()
    {
        QTemporaryDir dir;
        // FolderDokumenty is the folder the file dialog must open in, as checked against initDir.
        FolderDokumenty = dir.path();
        frmRichBox box;
        box.setText(QStringLiteral("przed"));
        QFile::copy(QStringLiteral(DZ_EDITOR_DATA "/Protokol.rtf"),
                    dir.filePath(QStringLiteral("Protokol.rtf")));
        QFile bad(dir.filePath(QStringLiteral("zly.rtf")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("to nie jest RTF");
        bad.close();

        // The answers are used in order: a cancel (empty string), a file that is not RTF, and a
        // missing file. Each must leave "przed" in place.
        m_desktop->fileOpenAnswers = {QString(), bad.fileName(), dir.filePath(QStringLiteral("brak.rtf"))};
        for (int i = 0; i < 3; ++i) {
            // The current directory is moved away before every attempt, so the check after it
            // proves the command resets it to the program's folder.
            QDir::setCurrent(dir.path());
            box.RTFKomenda(QStringLiteral("File"));
            QCOMPARE(box.rtfData()->toPlainText(), QStringLiteral("przed"));
            QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
        }
        const FileDialogOptions& o = m_desktop->fileOpens.first();
        QCOMPARE(o.title, QStringLiteral("Wczytaj z pliku"));
        QCOMPARE(o.initDir, dir.path());
        // The filter uses the "description|pattern" form.
        QCOMPARE(o.filter, QStringLiteral("Rich Text Format (*.rtf)|*.rtf"));

        m_desktop->fileOpenAnswers = {dir.filePath(QStringLiteral("Protokol.rtf"))};
        box.RTFKomenda(QStringLiteral("File"));
        // Each description line shows the alignment, li for left indent in twips, '*' for a
        // bulleted paragraph, and then runs as {style colour size font}text; the last line is the
        // closing empty paragraph.
        QCOMPARE(RtfDescribe(*box.rtfData()->document()),
                 QStringLiteral("c |{b #000080 14 Arial}Protokół przekazania\n"
                                "l li300 |{10 Arial}Przekazujący: @Nazwisko @Imię\n"
                                "l* |{10 Arial}drukarka |{i 10 Arial}laserowa\n"
                                "l* |{10 Arial}monitor\n"
                                "l "));
    }
};

// QTEST_MAIN builds the application object and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_frmRichBox)
#include "tst_frmRichBox.moc"
