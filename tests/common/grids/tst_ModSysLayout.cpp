/*
 * Checks how list window column layouts and band bar widths are remembered per screen width, in a
 * settings store kept in a temporary directory. A per-list switch under the program key decides
 * whether stored columns apply. Columns and bands are saved under a subkey named after the current
 * screen width, which each test sets through ScreenWidthSet. Errors from the code under test are
 * collected by procedure name.
 */
#include "BandBar.h"
#include "DataGrid.h"
#include "ErrorShow.h"
#include "ModSysLayout.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "SettingsStore.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestModSysLayout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutNumber_data();
    void layoutNumber();
    void columnsPerScreenWidth();
    void rowHeightAbove226Only();
    void standardLookWritesOnlyTheSwitch();
    void columnsFailureTurnsTheSwitchOff();
    void barsPerScreenWidth();
    void barsThatWrapGoToMinimumWidths();

private:
    // The item list's grid as designed: four columns, the third hidden.
    static std::unique_ptr<DataGrid> designGrid()
    {
        auto grid = std::make_unique<DataGrid>();
        grid->addColumn(QStringLiteral("Lp."), QString(), 600);
        grid->addColumn(QStringLiteral("Data nabycia"), QString(), 1470, QStringLiteral("Short Date"));
        grid->addColumn(QStringLiteral("Nr grupy"), QString(), 870, QString(), false);
        grid->addColumn(QStringLiteral("Grupa"), QString(), 1395);
        // The design height of 225 is below 227, where stored heights start to apply, so
        // rowHeightAbove226Only can tell the design height from a stored one.
        grid->setRowHeight(225);
        return grid;
    }
    static QString kolKey(int w)
    {
        // For width 1024 this gives the program key followed by \Kol Przedmioty\1024.
        return ProgramKey + QStringLiteral("\\Kol Przedmioty\\") + QString::number(w);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_errors;
};

void TestModSysLayout::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Each test gets an empty settings file, so nothing stored by another test is read.
    SettingsStore::instance().setPath(m_dir->filePath(QStringLiteral("settings.db")));
    ProgramKey = SuiteKey + QStringLiteral("\\Deruroraz");
    RegKeyCreate(ProgramKey);
    m_errors.clear();
    ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_errors << proc; });
    ScreenWidthSet(1024);
}

void TestModSysLayout::cleanup()
{
    // Width 0 undoes the fixed screen width. The store is closed before the directory holding its
    // file is removed.
    ScreenWidthSet(0);
    ErrorShowSetHandler(nullptr);
    SettingsStore::instance().close();
    m_dir.reset();
}

void TestModSysLayout::layoutNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<long>("number");
    QTest::newRow("plain") << "1470" << 1470L;
    QTest::newRow("negative") << "-1" << -1L;
    // LayoutNumber skips leading blanks, reads digits, rounds a fraction after a decimal point,
    // stops at any other character and gives 0 when no digit starts the text. So "12.6" gives 13
    // and "12,9" gives 12.
    QTest::newRow("decimals") << "12.6" << 13L;
    QTest::newRow("trailing text") << "300twips" << 300L;
    QTest::newRow("leading blanks") << "  45" << 45L;
    QTest::newRow("no number") << "abc" << 0L;
    QTest::newRow("empty") << "" << 0L;
    QTest::newRow("comma stops") << "12,9" << 12L;
}

void TestModSysLayout::layoutNumber()
{
    QFETCH(QString, text);
    QFETCH(long, number);
    QCOMPARE(LayoutNumber(text), number);
}

void TestModSysLayout::columnsPerScreenWidth()
{
    // First opening: the switch reads "0" (and is stored), the design stays
    auto grid = designGrid();
    ColumnsSetWidth(grid.get(), QStringLiteral("Przedmioty"));
    QCOMPARE(RegValueGet(ProgramKey, QStringLiteral("Kol Przedmioty")).toString(), QStringLiteral("0"));
    QCOMPARE(grid->Columns(0)->Width(), 600);

    // The user's look at 1024 pixels: wider first column, second hidden, third shown
    grid->Columns(0)->setWidth(2000);
    grid->Columns(1)->setVisible(false);
    grid->Columns(2)->setVisible(true);
    grid->Columns(2)->setWidth(1500);
    ColumnsSaveWidth(grid.get(), QStringLiteral("Przedmioty"), QStringLiteral("1"));
    QCOMPARE(RegValueGet(kolKey(1024), QStringLiteral("Kol 0 Width")).toString(), QStringLiteral("2000"));
    // A hidden column is stored with width 0.
    QCOMPARE(RegValueGet(kolKey(1024), QStringLiteral("Kol 1 Width")).toString(), QStringLiteral("0"));
    QCOMPARE(RegValueGet(kolKey(1024), QStringLiteral("Kol 2 Width")).toString(), QStringLiteral("1500"));
    QVERIFY(m_errors.isEmpty());

    // At 1280 pixels the design columns stay although the switch is "1"; nothing is written there
    ScreenWidthSet(1280);
    auto wide = designGrid();
    ColumnsSetWidth(wide.get(), QStringLiteral("Przedmioty"));
    QCOMPARE(wide->Columns(0)->Width(), 600);
    QVERIFY(wide->Columns(1)->Visible());
    QVERIFY(!wide->Columns(2)->Visible());
    // No key exists for 1280, so ColumnsSetWidth keeps the design and creates nothing.
    QVERIFY(!RegKeyExists(kolKey(1280)));

    // Back at 1024 pixels the remembered look returns; a column stored as "-1" is left as designed
    ScreenWidthSet(1024);
    RegSave(kolKey(1024), QStringLiteral("Kol 3 Width"), QStringLiteral("-1"));
    auto back = designGrid();
    ColumnsSetWidth(back.get(), QStringLiteral("Przedmioty"));
    QCOMPARE(back->Columns(0)->Width(), 2000);
    QVERIFY(!back->Columns(1)->Visible());
    // A stored 0 hides the column without overwriting its design width of 1470, and the stored -1
    // on column 3 leaves it visible at 1395.
    QCOMPARE(back->Columns(1)->Width(), 1470); // a hidden column keeps its width
    QVERIFY(back->Columns(2)->Visible());
    QCOMPARE(back->Columns(2)->Width(), 1500);
    QVERIFY(back->Columns(3)->Visible());
    QCOMPARE(back->Columns(3)->Width(), 1395);
    QVERIFY(m_errors.isEmpty());
}

void TestModSysLayout::rowHeightAbove226Only()
{
    // The switch is set to "1" directly so that stored heights are read.
    RegSave(ProgramKey, QStringLiteral("Kol Przedmioty"), QStringLiteral("1"));
    // A stored 226 leaves the design height of 225, while 227 and 450 are applied; the check
    // allows a difference under 15 instead of equality.
    for (const auto& [stored, applied] :
         {std::pair{226, false}, std::pair{227, true}, std::pair{450, true}}) {
        RegSave(kolKey(1024), QStringLiteral("Row Height"), QString::number(stored));
        auto grid = designGrid();
        const int design = grid->RowHeight();
        ColumnsSetWidth(grid.get(), QStringLiteral("Przedmioty"));
        QVERIFY2(applied ? std::abs(grid->RowHeight() - stored) < 15 : grid->RowHeight() == design,
                 qPrintable(QString::number(stored)));
    }
}

void TestModSysLayout::standardLookWritesOnlyTheSwitch()
{
    auto grid = designGrid();
    grid->Columns(0)->setWidth(2000);
    ColumnsSaveWidth(grid.get(), QStringLiteral("Przedmioty"), QStringLiteral("1"));
    grid->Columns(0)->setWidth(3000);
    // Saving with switch "0" writes the switch but leaves the 2000 stored for 1024, and the next
    // opening shows the design width of 600.
    ColumnsSaveWidth(grid.get(), QStringLiteral("Przedmioty"), QStringLiteral("0"));
    QCOMPARE(RegValueGet(ProgramKey, QStringLiteral("Kol Przedmioty")).toString(), QStringLiteral("0"));
    QCOMPARE(RegValueGet(kolKey(1024), QStringLiteral("Kol 0 Width")).toString(), QStringLiteral("2000"));
    auto next = designGrid();
    ColumnsSetWidth(next.get(), QStringLiteral("Przedmioty"));
    QCOMPARE(next->Columns(0)->Width(), 600);
    // Remembering again stores the columns as they are shown then
    next->Columns(0)->setWidth(900);
    ColumnsSaveWidth(next.get(), QStringLiteral("Przedmioty"), QStringLiteral("1"));
    QCOMPARE(RegValueGet(kolKey(1024), QStringLiteral("Kol 0 Width")).toString(), QStringLiteral("900"));
}

void TestModSysLayout::columnsFailureTurnsTheSwitchOff()
{
    RegSave(ProgramKey, QStringLiteral("Kol Pracownicy"), QStringLiteral("1"));
    ColumnsSetWidth(nullptr, QStringLiteral("Pracownicy"));
    // A null grid raises an error named after the procedure and the list with a trailing 0. It
    // also turns the switch to "0", so the next opening keeps the design.
    QCOMPARE(m_errors, QStringList{QStringLiteral("ColumnsSetWidth:Pracownicy:0")});
    QCOMPARE(RegValueGet(ProgramKey, QStringLiteral("Kol Pracownicy")).toString(), QStringLiteral("0"));
    // Saving with a null grid also reports an error, under ColumnsSaveWidth.
    ColumnsSaveWidth(nullptr, QStringLiteral("Pracownicy"), QStringLiteral("1"));
    QCOMPARE(m_errors.last(), QStringLiteral("ColumnsSaveWidth:Pracownicy:0"));
}

void TestModSysLayout::barsPerScreenWidth()
{
    auto makeBar = [] {
        auto bar = std::make_unique<BandBar>();
        bar->resize(1000, 30);
        // Bands are numbered from 1 in the order they are added. As barsThatWrapGoToMinimumWidths
        // shows, the third addBand argument is the width a band falls back to; Postęp has none.
        bar->addBand(new QLabel(QStringLiteral("Narzędzia")), 2130, 2130);
        bar->addBand(new QLabel(QStringLiteral("Baza")), 1695, 1395);
        bar->addBand(new QLabel(QStringLiteral("Rejestr")), 945, 795);
        bar->addBand(new QLabel(QStringLiteral("Postęp")), 495);
        return bar;
    };
    // Nothing stored: the last band gets 5000 twips, the others keep their design
    auto bar = makeBar();
    // With nothing stored, the last band is set to 5000 and the others keep their design widths,
    // 1695 for band 2.
    BarsRead(bar.get(), QStringLiteral("Deruroraz"), 1);
    QCOMPARE(bar->Bands(4)->Width(), 5000);
    QCOMPARE(bar->Bands(2)->Width(), 1695);

    bar->Bands(2)->setWidth(2400);
    bar->Bands(3)->setVisible(false);
    // BarsSave writes under the Bar Deruroraz key for width 1024, and the hidden band's width is
    // included.
    BarsSave(bar.get(), QStringLiteral("Deruroraz"));
    const QString key = ProgramKey + QStringLiteral("\\Bar Deruroraz\\1024");
    QCOMPARE(RegValueGet(key, QStringLiteral("Bar 2 Width")).toString(), QStringLiteral("2400"));
    QCOMPARE(RegValueGet(key, QStringLiteral("Bar 3 Width")).toString(), QStringLiteral("945")); // hidden too

    auto again = makeBar();
    BarsRead(again.get(), QStringLiteral("Deruroraz"), 1);
    QCOMPARE(again->Bands(2)->Width(), 2400);
    QCOMPARE(again->Bands(4)->Width(), 5000); // as stored

    // Nothing is stored for 800, so band 2 is back at its design 1695 and the last band again gets
    // 5000.
    ScreenWidthSet(800);
    auto narrow = makeBar();
    BarsRead(narrow.get(), QStringLiteral("Deruroraz"), 1);
    QCOMPARE(narrow->Bands(2)->Width(), 1695);
    QCOMPARE(narrow->Bands(4)->Width(), 5000);
}

void TestModSysLayout::barsThatWrapGoToMinimumWidths()
{
    const QString key = ProgramKey + QStringLiteral("\\Bar Przedmioty\\1024");
    // Two stored widths of 9000 cannot fit a 600-pixel bar, so every band takes the third argument
    // of its addBand, including the third band, which has nothing stored.
    RegSave(key, QStringLiteral("Bar 1 Width"), QStringLiteral("9000"));
    RegSave(key, QStringLiteral("Bar 2 Width"), QStringLiteral("9000"));
    BandBar bar;
    bar.resize(600, 30);
    bar.addBand(new QLabel(QStringLiteral("Grupa")), 1470, 1275);
    bar.addBand(new QLabel(QStringLiteral("Użytkownik")), 1470, 1200);
    bar.addBand(new QLabel(QStringLiteral("Przyciski")), 5265, 5205);
    BarsRead(&bar, QStringLiteral("Przedmioty"), 1);
    QCOMPARE(bar.Bands(1)->Width(), 1275);
    QCOMPARE(bar.Bands(2)->Width(), 1200);
    QCOMPARE(bar.Bands(3)->Width(), 5205);
}

QTEST_MAIN(TestModSysLayout)
#include "tst_ModSysLayout.moc"
