/*
 * Exercises the form controls against a Jet database made in a temporary directory for the test
 * run. Lists come from SQL, a dictionary tag or a fixed LIST text, and are then driven by value,
 * text and keys. The controls' change signals are counted with QSignalSpy, checking which setters
 * emit and which are silenced by NoEvents or BlockClick. The database is shared by all the tests,
 * so a test that changes a row puts it back, and the AutoNumber keys follow insertion order.
 */
#include "DzError.h"
#include "FakeDesktop.h"
#include "VorClick.h"
#include "VorColor.h"
#include "VorCombo.h"
#include "VorDate.h"
#include "VorList.h"
#include "VorListCheck.h"
#include "VorNumber.h"
#include "VorParam.h"
#include "jet/dao/DBEngine.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestVorControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void comboFillsFromSqlAndSelectsByValue();
    void comboFillsFromDictionaryTag();
    void comboEmptyChoiceAndEvents();
    void comboRefreshKeepsListedValue();
    void comboFixedListAndKeys();
    void comboSqlWithoutDatabaseFails();
    void comboScreenFollowsTheList();
    void listSelectionAndBlockClick();
    void listCheckTicks();
    void numberValue_data();
    void numberValue();
    void numberMaskOnlyFormats_data();
    void numberMaskOnlyFormats();
    void dateValue();
    void clickTextAndButton();
    void colorValueAndChooser();
    void paramRowsFromListsAndDatabase();
    void paramRefreshDropsAChoiceThatIsGone();

private:
    QTemporaryDir m_dir;
    // Opened once in initTestCase and closed in cleanupTestCase; every database-backed test reads
    // its swgkv rows.
    jet::Database m_db;
};

void TestVorControls::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = jet::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("kontrolki.mdb")));
    jet::TableDef t;
    t.Name = QStringLiteral("swgkv");
    t.Fields = {jet::FieldDef::AutoNumber(QStringLiteral("Indgkv")),
                jet::FieldDef::Text(QStringLiteral("Nazwa"), 50)};
    m_db.CreateTable(t);
    // Inserted in this order, the AutoNumber keys are Meble 1, Komputery 2 and Narzędzia 3, which
    // the tests below rely on.
    for (const char* name : {"Meble", "Komputery", "Narzędzia"})
        m_db.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES (?)"), {QString::fromUtf8(name)});
}

void TestVorControls::cleanupTestCase()
{
    m_db.Close();
}

void TestVorControls::comboFillsFromSqlAndSelectsByValue()
{
    VorCombo combo;
    combo.SetNullString(QStringLiteral("(brak)"));
    combo.SetDatabase(m_db);
    combo.SetSql(QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv ORDER BY Nazwa"));
    combo.Refresh();
    // Ordered by name, Komputery comes first.
    QCOMPARE(combo.ListCount(), 3);
    QCOMPARE(combo.ItemText(0), QStringLiteral("Komputery"));
    QVERIFY(combo.HasRows());
    // Filling the list chooses nothing: the value is invalid and the index is -1.
    QVERIFY(!combo.Value().isValid());
    QCOMPARE(combo.ListIndex(), -1);
    // Without SetCanBeNull the null string is not an entry; it appears only as the placeholder
    // text.
    QCOMPARE(combo.placeholderText(), QStringLiteral("(brak)"));

    combo.SetValue(3); // Narzędzia
    QCOMPARE(combo.Text(), QStringLiteral("Narzędzia"));
    // The key is matched by value, so the text "1" selects the numeric key 1.
    combo.SetValue(QStringLiteral("1")); // a key given as text finds the number
    QCOMPARE(combo.Text(), QStringLiteral("Meble"));
    combo.SetText(QStringLiteral("Komputery"));
    QCOMPARE(combo.Value().toInt(), 2);
    // An unknown key clears both value and text instead of keeping the previous choice.
    combo.SetValue(99);
    QVERIFY(!combo.Value().isValid());
    QCOMPARE(combo.Text(), QString());
}

void TestVorControls::comboFillsFromDictionaryTag()
{
    VorCombo combo;
    combo.SetDatabase(m_db);
    // The tag is matched regardless of case, and it gives the same three rows as the SQL above,
    // including key 2 for Komputery.
    combo.SetSlownik(QStringLiteral("SWGKV"));
    combo.Refresh();
    QCOMPARE(combo.ListCount(), 3);
    QCOMPARE(combo.ItemText(0), QStringLiteral("Komputery"));
    QCOMPARE(combo.ItemValue(0).toInt(), 2);

    VorList list;
    list.SetDatabase(m_db);
    list.SetSlownik(QStringLiteral("swgkv"));
    list.Refresh();
    QCOMPARE(list.ListCount(), 3);

    // DictionarySql builds the query for a tag without a database.
    QCOMPARE(VorListSource::DictionarySql(QStringLiteral("SWPRA")),
             QStringLiteral("SELECT indpra, Nazwisko & ' ' & Imie FROM swpra ORDER BY Nazwisko, Imie"));
    // A tag carrying extra SQL is refused with a DzError, and the rows from the earlier refresh
    // stay in place.
    combo.SetSlownik(QStringLiteral("swgkv; DELETE FROM swgkv"));
    QVERIFY_THROWS_EXCEPTION(DzError, combo.Refresh());
    QCOMPARE(combo.ListCount(), 3);
}

void TestVorControls::comboEmptyChoiceAndEvents()
{
    VorCombo combo;
    combo.SetNullString(QStringLiteral("(brak)"));
    // With CanBeNull the null string becomes entry 0, which is why two added entries give a count
    // of three.
    combo.SetCanBeNull(true);
    combo.AddEntry(10, QStringLiteral("Dziesięć"));
    combo.AddEntry(20, QStringLiteral("Dwadzieścia"));
    QCOMPARE(combo.ListCount(), 3);
    QCOMPARE(combo.ItemText(0), QStringLiteral("(brak)"));
    QVERIFY(!combo.Value().isValid());

    QSignalSpy changed(&combo, &VorCombo::ValueChanged);
    combo.SetValue(20);
    QCOMPARE(changed.count(), 1);
    QVERIFY(combo.DataChanged());
    combo.SetNoEvents(true);
    // NoEvents silences ValueChanged, but the value is still set.
    combo.SetValue(10);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(combo.Value().toInt(), 10);
    combo.SetNoEvents(false);
    // An empty QVariant selects the null entry at index 0, and its Text is empty, not the null
    // string.
    combo.SetValue(QVariant());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(combo.ListIndex(), 0);
    QCOMPARE(combo.Text(), QString());

    QSignalSpy keys(&combo, &VorCombo::KeyDown);
    QTest::keyClick(&combo, Qt::Key_Insert);
    QCOMPARE(keys.count(), 1);
    // The KeyDown signal reports Insert as 45, not as the value of Qt::Key_Insert.
    QCOMPARE(keys.at(0).at(0).toInt(), 45);
}

void TestVorControls::comboRefreshKeepsListedValue()
{
    VorCombo combo;
    combo.SetDatabase(m_db);
    combo.SetSql(QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv ORDER BY Nazwa"));
    combo.Refresh();
    combo.SetValue(2);
    QSignalSpy changed(&combo, &VorCombo::ValueChanged);
    m_db.Execute(QStringLiteral("UPDATE swgkv SET Nazwa = 'Sprzęt komputerowy' WHERE Indgkv = 2"));
    // Key 2 is still listed, so Refresh keeps it, picks up the new name and emits nothing.
    combo.Refresh();
    QCOMPARE(combo.Value().toInt(), 2);
    QCOMPARE(combo.Text(), QStringLiteral("Sprzęt komputerowy"));
    QCOMPARE(changed.count(), 0);
    // The name is restored so later tests still find Komputery under key 2.
    m_db.Execute(QStringLiteral("UPDATE swgkv SET Nazwa = 'Komputery' WHERE Indgkv = 2"));

    combo.SetSql(QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv WHERE Indgkv <> 2"));
    // Key 2 is no longer listed, so Refresh clears the value and emits ValueChanged once.
    combo.Refresh();
    QVERIFY(!combo.Value().isValid());
    QCOMPARE(changed.count(), 1);
}

void TestVorControls::comboFixedListAndKeys()
{
    VorCombo combo;
    // After the LIST prefix, entries are split on "|" and each into key and text on the first ";",
    // so a key such as "13,8" stays text.
    combo.SetSql(QStringLiteral("LIST p;Podgląd|e;Edycja|13,8;Nazwa przedmiotu"));
    combo.Refresh();
    QCOMPARE(combo.ListCount(), 3);
    combo.SetValue(QStringLiteral("13,8"));
    QCOMPARE(combo.Text(), QStringLiteral("Nazwa przedmiotu"));
    combo.SetText(QStringLiteral("Edycja"));
    QCOMPARE(combo.Value().toString(), QStringLiteral("e"));
}

void TestVorControls::comboSqlWithoutDatabaseFails()
{
    VorCombo combo;
    combo.SetSql(QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv"));
    // An SQL source with no database set fails when refreshed, not when the SQL is set.
    QVERIFY_THROWS_EXCEPTION(DzError, combo.Refresh());
}

// What the screen shows of a selector (its window's backing store) is what it paints now: a list that is
// emptied or loses the chosen entry leaves no text of the earlier choice standing until a click repaints it.
void TestVorControls::comboScreenFollowsTheList()
{
    QWidget okno;
    okno.resize(300, 60);
    auto* c = new VorCombo(&okno);
    c->setGeometry(10, 10, 200, 30);
    // Events are processed first so pending repaints are drawn; the window's pixels at the combo's
    // geometry must then equal what the combo renders now.
    const auto ekranAktualny = [&okno, c] {
        QCoreApplication::processEvents();
        const QImage ekran = okno.screen()->grabWindow(okno.winId(), 10, 10, 200, 30).toImage();
        return ekran.convertToFormat(QImage::Format_RGB32) ==
               c->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QList<VorEntry> dwa = {{1, QStringLiteral("Sprzęt")}, {2, QStringLiteral("Meble")}};
    c->SetEntries(dwa);
    c->SetValue(1);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QVERIFY(ekranAktualny());
    // Each change below (clearing, refilling, dropping the chosen entry, choosing again, emptying
    // the list) must leave no stale text on screen.
    c->Clear();
    QVERIFY(ekranAktualny());
    c->SetEntries(dwa);
    c->SetValue(1);
    QVERIFY(ekranAktualny());
    c->SetEntries({{2, QStringLiteral("Meble")}});
    QVERIFY(ekranAktualny());
    c->SetValue(2);
    QVERIFY(ekranAktualny());
    c->SetEntries({});
    QVERIFY(ekranAktualny());
}

void TestVorControls::listSelectionAndBlockClick()
{
    VorList list;
    list.SetDatabase(m_db);
    list.SetSql(QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv ORDER BY Indgkv"));
    list.Refresh();
    QCOMPARE(list.ListCount(), 3);
    QVERIFY(!list.HasSelection());
    QSignalSpy sel(&list, &VorList::SelectionChanged);
    // Selecting by key emits SelectionChanged once.
    list.SetSelectedKey(2);
    QCOMPARE(sel.count(), 1);
    QCOMPARE(list.SelectedText(), QStringLiteral("Komputery"));
    // BlockClick silences SelectionChanged, while the selection still moves to key 1.
    list.SetBlockClick(true);
    list.SetSelectedText(QStringLiteral("Meble"));
    QCOMPARE(sel.count(), 1);
    QCOMPARE(list.SelectedKey().toInt(), 1);
    list.SetBlockClick(false);
    // Refresh keeps the selected key when it is still listed.
    list.Refresh();
    QCOMPARE(list.SelectedKey().toInt(), 1);
    list.Clear();
    QCOMPARE(list.ListCount(), 0);
    // Clear removes both the rows and their values.
    QVERIFY(!list.HasValues());
}

void TestVorControls::listCheckTicks()
{
    VorListCheck list;
    // Each item pairs a shown text with a value, here a path.
    list.AddItem(QStringLiteral("Baza A"), QStringLiteral("/a.mdb"));
    list.AddItem(QStringLiteral("Baza B"), QStringLiteral("/b.mdb"));
    QSignalSpy ticks(&list, &VorListCheck::TickChanged);
    QSignalSpy sel(&list, &VorListCheck::SelectionChanged);
    // SetChecked ticks the current item, so the index is set first; TickChanged carries that
    // index, 1.
    list.SetListIndex(1);
    list.SetChecked(true);
    QCOMPARE(sel.count(), 1);
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(ticks.at(0).at(0).toInt(), 1);
    QVERIFY(list.Checked());
    QVERIFY(!list.ItemChecked(0));
    QCOMPARE(list.Value().toString(), QStringLiteral("/b.mdb"));
    // With BlockClick on, neither ticking item 0 nor moving to it emits any signal.
    list.SetBlockClick(true);
    list.SetItemChecked(0, true);
    list.SetListIndex(0);
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(sel.count(), 1);
}

void TestVorControls::numberValue_data()
{
    // Each row gives typed text and the value it must parse to; empty text gives an invalid
    // QVariant.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty") << QString() << QVariant();
    QTest::newRow("whole") << QStringLiteral("1234") << QVariant(1234.0);
    QTest::newRow("comma") << QStringLiteral("12,5") << QVariant(12.5);
    QTest::newRow("point") << QStringLiteral("12.5") << QVariant(12.5);
    QTest::newRow("grouped") << QStringLiteral("1 234,5") << QVariant(1234.5);
    // When both marks appear, the point is read as grouping and the comma as the decimal sign.
    QTest::newRow("both marks") << QStringLiteral("1.234,5") << QVariant(1234.5);
    QTest::newRow("negative") << QStringLiteral("-3") << QVariant(-3.0);
}

void TestVorControls::numberValue()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, value);
    VorNumber box;
    box.SetText(typed);
    QCOMPARE(box.Value(), value);
}

void TestVorControls::numberMaskOnlyFormats_data()
{
    // Each row gives a display mask, a value, and the number the masked text must parse back to.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("shown");
    QTest::newRow("whole") << "#0" << 12.7 << 13.0;
    QTest::newRow("grouped") << "#,##0" << 1234.5678 << 1235.0;
    QTest::newRow("two decimals") << "#,##0.00" << 1234.5678 << 1234.57;
    // "#0" rounds -2.5 away from zero to -3.
    QTest::newRow("negative") << "#0" << -2.5 << -3.0;
    QTest::newRow("as typed") << "General Number" << 0.125 << 0.125;
}

void TestVorControls::numberMaskOnlyFormats()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(double, shown);
    // The window is made active so that setFocus delivers real focus-in and focus-out events; the
    // box formats its text on those events.
    QWidget window;
    auto* box = new VorNumber(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    box->SetMaskPicture(mask);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    // A text that does not parse gives NaN, which equals nothing, so the comparison fails.
    auto textValue = [box] {
        double v = 0;
        return VorNumber::ParseNumber(box->Text(), v) ? v : qQNaN();
    };

    // Set by the program (a card loading its record): the mask shapes the text, not the value.
    box->SetValue(value);
    // The mask rounds only the shown text; Value still holds the full 1234.5678.
    QCOMPARE(textValue(), shown);
    QCOMPARE(box->Value().toDouble(), value);
    // With the focus the whole value is there to edit; leaving the box formats it again.
    box->setFocus();
    QCOMPARE(textValue(), value);
    other->setFocus();
    QCOMPARE(textValue(), shown);
    QCOMPARE(box->Value().toDouble(), value);
    // Another mask shapes the same value.
    box->SetMaskPicture(QStringLiteral("#,##0.000"));
    QCOMPARE(box->Value().toDouble(), value);
    box->SetMaskPicture(mask);

    // Typed by the user.
    box->SetValue(QVariant());
    box->setFocus();
    // The value is typed in the locale's own format, without group separators, as a user would
    // type it into an empty box.
    QString typed = QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
    typed.remove(QLocale().groupSeparator());
    QTest::keyClicks(box, typed);
    other->setFocus();
    QCOMPARE(textValue(), shown);
    QCOMPARE(box->Value().toDouble(), value);
    // Unlike SetValue, typing marks the box as changed.
    QVERIFY(box->DataChanged());
}

void TestVorControls::dateValue()
{
    VorDate box;
    QSignalSpy changed(&box, &VorDate::Changed);
    // SetValue emits Changed once.
    box.SetValue(QDate(2024, 3, 9));
    QCOMPARE(box.Value().toDate(), QDate(2024, 3, 9));
    QCOMPARE(changed.count(), 1);
    // SetText parses an ISO date, while text that is not a date leaves an invalid value.
    box.SetText(QStringLiteral("2023-12-31"));
    QCOMPARE(box.Value().toDate(), QDate(2023, 12, 31));
    box.SetText(QStringLiteral("abc"));
    QVERIFY(!box.Value().isValid());
    box.SetValue(QVariant());
    QCOMPARE(box.Text(), QString());
    // SetCurrentDate(true) sets today's date.
    box.SetCurrentDate(true);
    QCOMPARE(box.Value().toDate(), QDate::currentDate());
}

void TestVorControls::clickTextAndButton()
{
    VorClick click;
    QSignalSpy pressed(&click, &VorClick::ButtonClick);
    QSignalSpy text(&click, &VorClick::TextChanged);
    // Text longer than MaxLength is cut to five characters, and TextChanged fires once.
    click.SetMaxLength(5);
    click.SetText(QStringLiteral("abcdefgh"));
    QCOMPARE(click.Text(), QStringLiteral("abcde"));
    QCOMPARE(text.count(), 1);
    click.SetValue(QVariant());
    QCOMPARE(click.Text(), QString());
    // Clicking the control's button emits ButtonClick.
    QTest::mouseClick(click.Button(), Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
}

void TestVorControls::colorValueAndChooser()
{
    VorColor color;
    // A new color control starts with value 1.
    QCOMPARE(color.Value(), qint64(1));
    QSignalSpy changed(&color, &VorColor::ValueChanged);
    // The value stores red in the low byte, so 0x0000FF shows as red (255, 0, 0).
    color.SetValue(0x0000FF);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(color.Color(), QColor(255, 0, 0));
    FakeDesktop desktop;
    // The fake desktop answers the color chooser from this queue: first blue, then nullopt for a
    // cancelled dialog.
    desktop.colorAnswers = {QColor(0, 0, 255), std::nullopt};
    color.click();
    // The chooser is offered the current color, red.
    QCOMPARE(desktop.colors.value(0), QColor(255, 0, 0));
    // The chosen blue (0, 0, 255) is stored as 0xFF0000, with blue in the high byte.
    QCOMPARE(color.Value(), qint64(0xFF0000));
    QCOMPARE(changed.count(), 2);
    // A cancelled chooser leaves the value alone and emits nothing.
    color.click(); // cancelled
    QCOMPARE(color.Value(), qint64(0xFF0000));
    QCOMPARE(changed.count(), 2);
}

void TestVorControls::paramRowsFromListsAndDatabase()
{
    VorParam grid;
    grid.SetColTitle(0, QStringLiteral("Rodzaj: Nazwa rejestru"));
    grid.SetColTitle(1, QStringLiteral("Dostęp"));
    // A new grid already has row 0, which holds the column titles.
    QCOMPARE(grid.RowCount(), 1);
    grid.SetRowCount(2);
    // After SetRowCount(2), the three added rows sit at 1, 2 and 3, four rows in all with the
    // title row.
    grid.AddRow(QStringLiteral("Rejestr A"), 7, QStringLiteral("COMBO"), QStringLiteral("e"),
                QStringLiteral("TEXT"), 0, QStringLiteral("swrkv"),
                QStringLiteral("LIST p;Podgląd|e;Edycja|x;Brak"), QStringLiteral("(wg uprawnień)"));
    grid.AddRow(QStringLiteral("Grupa"), QStringLiteral("WHERE"), QStringLiteral("COMBO"), 2,
                QStringLiteral("NUMBER"), 0, QStringLiteral("kvkar.Indgkv"),
                QStringLiteral("SELECT Indgkv, Nazwa FROM swgkv ORDER BY Nazwa"),
                QStringLiteral("... (wszystkie)"));
    grid.AddRow(QStringLiteral("Tytuł"), QStringLiteral("PARAM"), QStringLiteral("TEXT"),
                QStringLiteral("Raport"));
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.RowLabel(0), QStringLiteral("Rodzaj: Nazwa rejestru"));

    grid.SetRow(1);
    // Row 1 keeps the key "e" of its LIST source and shows its text, Edycja.
    QCOMPARE(grid.Value().toString(), QStringLiteral("e"));
    QCOMPARE(grid.Text(), QStringLiteral("Edycja"));
    QCOMPARE(grid.Key().toInt(), 7);
    QCOMPARE(grid.RowGroup(1).toString(), QStringLiteral("swrkv"));

    // The SQL list is read when the database comes, after the rows were added; the value waited for it.
    grid.SetRow(2);
    QCOMPARE(grid.Value().toDouble(), 2.0);
    grid.SetDatabase(m_db);
    // Once the database arrives, value 2 is looked up and shown as Komputery.
    QCOMPARE(grid.Text(), QStringLiteral("Komputery"));

    QSignalSpy changed(&grid, &VorParam::RowValueChanged);
    // Choosing the null text clears the value and emits RowValueChanged carrying the row number,
    // 2.
    grid.SetText(QStringLiteral("... (wszystkie)"));
    QVERIFY(!grid.Value().isValid());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);

    grid.SetRow(3);
    // A TEXT row takes free text as its value.
    grid.SetText(QStringLiteral("Zestawienie"));
    QCOMPARE(grid.Value().toString(), QStringLiteral("Zestawienie"));
    grid.Clear();
    // Clear leaves only the title row.
    QCOMPARE(grid.RowCount(), 1);
}

void TestVorControls::paramRefreshDropsAChoiceThatIsGone()
{
    // The table is added to the shared database, so its AutoNumber keys are sztuka 1, komplet 2
    // and metr 3.
    jet::TableDef t;
    t.Name = QStringLiteral("swjed");
    t.Fields = {jet::FieldDef::AutoNumber(QStringLiteral("Indjed")),
                jet::FieldDef::Text(QStringLiteral("Nazwa"), 50)};
    m_db.CreateTable(t);
    for (const char* name : {"sztuka", "komplet", "metr"})
        m_db.Execute(QStringLiteral("INSERT INTO swjed (Nazwa) VALUES (?)"), {QString::fromUtf8(name)});
    const QString sql = QStringLiteral("SELECT Indjed, Nazwa FROM swjed ORDER BY Nazwa");

    VorParam grid;
    grid.SetDatabase(m_db);
    grid.SetSlownik(QStringLiteral("SWJED"));
    // Rows 1 and 2 hold keys that will be deleted, row 1 with a null text and row 2 without one;
    // row 3 holds key 1, which stays.
    grid.AddRow(QStringLiteral("Jednostka"), QStringLiteral("WHERE"), QStringLiteral("COMBO"), 2,
                QStringLiteral("NUMBER"), 0, QStringLiteral("kvkar.Indjed"), sql,
                QStringLiteral("... (wszystkie)"));
    grid.AddRow(QStringLiteral("Bez pustej"), QStringLiteral("WHERE"), QStringLiteral("COMBO"), 3,
                QStringLiteral("NUMBER"), 0, QStringLiteral("kvkar.Indjed"), sql);
    grid.AddRow(QStringLiteral("Zostaje"), QStringLiteral("WHERE"), QStringLiteral("COMBO"), 1,
                QStringLiteral("NUMBER"), 0, QStringLiteral("kvkar.Indjed"), sql);
    grid.SetRow(1);
    QCOMPARE(grid.Text(), QStringLiteral("komplet"));

    m_db.Execute(QStringLiteral("DELETE FROM swjed WHERE Indjed IN (2, 3)"));
    QSignalSpy changed(&grid, &VorParam::RowValueChanged);
    // CmbRefresh re-reads each row's list, clearing values that are no longer listed and keeping
    // the rest.
    grid.CmbRefresh();
    // The entries are gone: nothing is chosen, with or without an empty choice to show.
    QVERIFY(!grid.RowValue(1).isValid());
    QCOMPARE(grid.RowText(1), QStringLiteral("... (wszystkie)"));
    QVERIFY(!grid.RowValue(2).isValid());
    QCOMPARE(grid.RowText(2), QString());
    QCOMPARE(grid.RowValue(3).toDouble(), 1.0);
    QCOMPARE(grid.RowText(3), QStringLiteral("sztuka"));
    // One signal per cleared row, in row order; the kept row 3 emits nothing.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(changed.at(1).at(0).toInt(), 2);
}

QTEST_MAIN(TestVorControls)
#include "tst_VorControls.moc"
