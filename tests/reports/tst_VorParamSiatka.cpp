/*
 * Tests how RepSzablony lists a set's parameters into a VorParam grid through VorParamSiatka, and
 * how RepParamPobierz, RepParamZapisz and RepParamCzysc read the grid back, remember the choices
 * and clear them. initTestCase points the settings store at a temporary file and builds a database
 * with two registers, making the second the current one; cleanupTestCase closes the store. Grid
 * row 0 holds no parameter, so parameter i sits in row i + 1.
 */
#include "RejestrBiezacy.h"
#include "RepParametry.h"
#include "RepSzablony.h"
#include "SettingsStore.h"
#include "Strukton.h"
#include "VorParam.h"
#include "VorParamSiatka.h"

#include "jet/dao/DBEngine.h"

#include <QTemporaryDir>
#include <QTest>

// The catalogue feeds the print window's parameter grid without showing it; the values chosen in the grid
// are read back and remembered.
class tst_VorParamSiatka : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    jet::Database m_db;

    // Lists the templates of set zestaw into the grid; the caption set here is the one later
    // passed to RepParamZapisz.
    RepStan wylistuj(const QString& zestaw, VorParamSiatka& siatka)
    {
        RepStan stan;
        stan.MasSzab = zestaw;
        stan.caption = QStringLiteral("Raport z siatki");
        RepSzablony(stan, &siatka);
        return stan;
    }

private slots:
    void initTestCase()
    {
        SettingsStore::instance().setPath(m_dir.filePath(QStringLiteral("settings.db")));
        const QString path = m_dir.filePath(QStringLiteral("siatka.mdb"));
        StruktonUtworz(path);
        m_db = jet::DBEngine::OpenDatabase(path);
        m_db.Execute(QStringLiteral("INSERT INTO dbfir (nazwa) VALUES ('Firma')"));
        m_db.Execute(QStringLiteral("INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (1, 'Sprzęt', 'S'), "
                                    "(2, 'Narzędzia', 'L')"));
        m_db.Execute(
            QStringLiteral("INSERT INTO swpra (indpra, Nazwisko, Imie) VALUES (1, 'Nowak', 'Anna')"));
        RejestrBiezacy = {};
        // Register 2 is current, so the first parameter row shows its name.
        RejestrBiezacy.Indrkv = 2;
    }
    void cleanupTestCase() { SettingsStore::instance().close(); }

    void wypelnienieIOdczyt()
    {
        VorParam grid;
        grid.SetDatabase(m_db);
        VorParamSiatka siatka(grid);
        RepStan stan = wylistuj(QStringLiteral("RPKAR"), siatka);
        // Row 0 plus the seven RPKAR parameter rows.
        QCOMPARE(grid.RowCount(), 8);
        QStringList etykiety;
        QStringList teksty;
        for (int i = 1; i < grid.RowCount(); ++i) {
            etykiety << grid.RowLabel(i);
            teksty << grid.RowText(i);
        }
        QCOMPARE(etykiety.first(), QStringLiteral("Rejestr"));
        QCOMPARE(etykiety.last(), QStringLiteral("Porządek sortowania"));
        QCOMPARE(teksty,
                 (QStringList{"Narzędzia", "...", "...", "...", "...", "Nazwa przedmiotu", "Rosnąco"}));
        QCOMPARE(grid.RowKey(1).toString(), QStringLiteral("WHERE"));
        QCOMPARE(grid.RowGroup(2).toString(), QStringLiteral("kvkar.Indpra"));

        grid.SetRowText(2, QStringLiteral("[Kosz]"));
        grid.SetRowText(5, QStringLiteral("Tak"));
        grid.SetRowText(7, QStringLiteral("Malejąco"));
        // Leaving the cursor on row 3 checks that reading back returns it to row 0.
        grid.SetRow(3);
        RepParamPobierz(stan.params, siatka);
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(stan.params[0].Tekst, QStringLiteral("Narzędzia"));
        // "[Kosz]" is stored as value -1 with its text kept, and "Tak" in row 5 also gives -1;
        // params[2], left at "...", has no value.
        QCOMPARE(stan.params[1].Wartosc.toInt(), -1);
        QCOMPARE(stan.params[1].Tekst, QStringLiteral("[Kosz]"));
        QVERIFY(stan.params[2].Wartosc.isNothing());
        QCOMPARE(stan.params[4].Wartosc.toInt(), -1);
        QCOMPARE(stan.params[6].Wartosc.toString(), QStringLiteral("DESC"));

        // Remembered, then listed again in a fresh grid: the choices come back, the register does not.
        RepParamZapisz(stan.params, siatka, stan.caption);
        // Switching the current register first shows that row 1 follows the current register, not
        // the remembered text.
        RejestrBiezacy.Indrkv = 1;
        VorParam drugi;
        drugi.SetDatabase(m_db);
        VorParamSiatka s2(drugi);
        const RepStan znowu = wylistuj(QStringLiteral("RPKAR"), s2);
        QCOMPARE(drugi.RowText(1), QStringLiteral("Sprzęt"));
        QCOMPARE(drugi.RowText(2), QStringLiteral("[Kosz]"));
        QCOMPARE(drugi.RowText(5), QStringLiteral("Tak"));
        QCOMPARE(drugi.RowText(7), QStringLiteral("Malejąco"));
        RejestrBiezacy.Indrkv = 2;

        // Clearing leaves just row 0 and drops the parameters from the state.
        RepParamCzysc(stan, &siatka);
        QCOMPARE(grid.RowCount(), 1);
        QVERIFY(!RepParamJest(stan));
    }

    // A set without parameters leaves the grid alone.
    void bezParametrow()
    {
        VorParam grid;
        VorParamSiatka siatka(grid);
        // KVKAR lists seven templates but no parameter rows.
        const RepStan stan = wylistuj(QStringLiteral("KVKAR"), siatka);
        QCOMPARE(grid.RowCount(), 1);
        QCOMPARE(stan.szablony.size(), 7);
    }
};

QTEST_MAIN(tst_VorParamSiatka)
#include "tst_VorParamSiatka.moc"
