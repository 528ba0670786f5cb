/*
 * Tests the rights levels, UprCheck's answer for a register, and the exclusion lists that hide
 * registers from the register selector. One database is created once in initTestCase and
 * reconnected for every test. init empties dbpar and resets the user globals, so each data row
 * starts as user "JK" at level "E+W". The access list for a table is stored in dbpar under "UPR" +
 * user + table, with entries such as "3p," for view only and "3e," for edit on register 3.
 * Exclusion lists are plain comma-separated register numbers under their own key. UprCheck returns
 * true when the register must be view only, and the tests set the read-only state it sees through
 * FakeMainWindowUser's tylkoOdczyt.
 */
#include "DzError.h"
#include "ErrorShow.h"
#include "FakeMainWindowUser.h"
#include "ModSysBaza.h"
#include "ModSysUprawnienia.h"
#include "ModSysUzytkownik.h"
#include "ModSysWykluczenia.h"
#include "Strukton.h"
#include "VorCombo.h"

#include <QTemporaryDir>
#include <QtTest>

// Rights levels, the rights checks on the stored per-register lists, and the exclusion lists of the
// register selector.
class TestModSysUprawnienia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void poziomy();
    void uprCheck_data();
    void uprCheck();
    void uprCheckWykluczenia_data();
    void uprCheckWykluczenia();
    void uprCheckBezUprawnien_data();
    void uprCheckBezUprawnien();
    void uprCheckBezWybranejBazy();
    void uprCheckBladZamyka();
    void uprCheckZapisujeBrakujacyKlucz();
    void uprDrukuj_data();
    void uprDrukuj();

    void wykluczeniaKlucze_data();
    void wykluczeniaKlucze();
    void wykluczeniaSql();
    void comboWykluczenia();
    void comboWykluczeniaBledneWpisy();

    void uprWlasne_data();
    void uprWlasne();

private:
    // Builds the access-list key for the current user, e.g. "UPRJKswrkv" after init.
    QString upr(const QString& tabela = QStringLiteral("swrkv")) const
    {
        return QStringLiteral("UPR") + UzytIndoso + tabela;
    }
    // Returns the combo's item texts in list order, so tests compare what the selector actually
    // shows.
    QStringList rejestry(VorCombo& combo) const;

    QTemporaryDir m_dir;
    QString m_baza;
    QStringList m_bledy;
    QList<ErrInfo> m_info;
    ErrorHandler m_poprzedni;
};

void TestModSysUprawnienia::initTestCase()
{
    // The database file is created only once; a temporary directory that could not be made would
    // fail every test, so this is checked first.
    QVERIFY(m_dir.isValid());
    m_baza = m_dir.filePath(QStringLiteral("upr.mdb"));
    StruktonUtworz(m_baza);
}

void TestModSysUprawnienia::init()
{
    m_bledy.clear();
    m_info.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo& e) {
        m_bledy << proc;
        m_info << e;
    });
    QVERIFY(BaseConnect(m_baza, QString()));
    // Lists from earlier rows would change later answers, so every test starts with an empty
    // parameter table.
    BazaDatabase.Execute(QStringLiteral("DELETE FROM dbpar"));
    UzytIndoso = QStringLiteral("JK");
    UzytPoziom = QStringLiteral("E+W");
    // Leaves any restriction from an earlier test unset, so the level alone decides.
    UzytBezUprawnien = false;
}

void TestModSysUprawnienia::cleanup()
{
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
}

void TestModSysUprawnienia::poziomy()
{
    QStringList kody;
    QStringList opisy;
    for (const UprPoziomInfo& p : UprPoziomy()) {
        kody << p.Kod;
        opisy << p.Opis;
    }
    // The order of the levels is checked as well as their codes.
    QCOMPARE(kody, (QStringList{"E+W", "EDW", "P+W", "P"}));
    QCOMPARE(opisy, (QStringList{"Edycja + Wydruk", "Edycja dokumentów + Wydruk", "Podgląd + Wydruk",
                                 "Tylko podgląd"}));
    QCOMPARE(UprPoziomOpis(QStringLiteral("P+W")), QStringLiteral("Podgląd + Wydruk"));
    // An unknown code has an empty description.
    QCOMPARE(UprPoziomOpis(QStringLiteral("X")), QString());
}

void TestModSysUprawnienia::uprCheck_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("tylkoOdczyt");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<int>("rejestr");
    QTest::addColumn<bool>("podglad");

    const QString sw = QStringLiteral("swrkv");
    // With an empty table name no list is consulted: E+W and EDW may edit, P+W and P view only,
    // and a read-only database makes everything view only.
    QTest::newRow("E+W ogólnie") << "E+W" << false << ""
                                 << "" << 0 << false;
    QTest::newRow("EDW ogólnie") << "EDW" << false << ""
                                 << "" << 0 << false;
    QTest::newRow("P+W ogólnie") << "P+W" << false << ""
                                 << "" << 0 << true;
    QTest::newRow("P ogólnie") << "P" << false << ""
                               << "" << 0 << true;
    QTest::newRow("E+W baza tylko do odczytu") << "E+W" << true << ""
                                               << "" << 1 << true;
    // For a table, a register missing from the list follows the level, "3p," forces view only and
    // "3e," lets even level P edit, unless the database is read-only.
    QTest::newRow("E+W rejestr bez listy") << "E+W" << false << sw << "" << 3 << false;
    QTest::newRow("P rejestr bez listy") << "P" << false << sw << "" << 3 << true;
    QTest::newRow("E+W 3p, rejestr 3") << "E+W" << false << sw << "3p," << 3 << true;
    QTest::newRow("E+W 3p, rejestr 4") << "E+W" << false << sw << "3p," << 4 << false;
    QTest::newRow("P 3e, rejestr 3") << "P" << false << sw << "3e," << 3 << false;
    QTest::newRow("P 3e, tylko do odczytu") << "P" << true << sw << "3e," << 3 << true;
    // Numbers are matched whole: "13p," and "13e," say nothing about register 3.
    QTest::newRow("E+W 13p, rejestr 3") << "E+W" << false << sw << "13p," << 3 << false;
    QTest::newRow("P 13e, rejestr 3") << "P" << false << sw << "13e," << 3 << true;
    QTest::newRow("P+W 2p,12e, rejestr 12") << "P+W" << false << sw << "2p,12e," << 12 << false;
    QTest::newRow("E+W 2p,12e, rejestr 2") << "E+W" << false << sw << "2p,12e," << 2 << true;
    // When a register has both entries, edit wins: "5p,5e," leaves register 5 editable.
    QTest::newRow("edycja przed podglądem") << "E+W" << false << sw << "5p,5e," << 5 << false;
    // A blank after a comma does not change what an entry says.
    QTest::newRow("E+W 3p, 4p, rejestr 4") << "E+W" << false << sw << "3p, 4p," << 4 << true;
    QTest::newRow("P 2p, 3e , rejestr 3") << "P" << false << sw << " 2p, 3e ," << 3 << false;
    // "14p," does not cover register 4, and without a "4p," the level decides.
    QTest::newRow("E+W 14p, rejestr 4") << "E+W" << false << sw << "3p, 14p," << 4 << false;
    // A level that is none of the four is view only, and the lists give it no edit.
    QTest::newRow("poziom nieznany ogólnie") << "X" << false << ""
                                             << "" << 0 << true;
    QTest::newRow("poziom pusty ogólnie") << "" << false << ""
                                          << "" << 0 << true;
    // A lower-case "p" counts as an unknown level, not as "P".
    QTest::newRow("poziom p 3e, rejestr 3") << "p" << false << sw << "3e," << 3 << true;
    // Register 0 is always view only, even with an "0e," entry.
    QTest::newRow("rejestr 0 administratora") << "E+W" << false << sw << "" << 0 << true;
    QTest::newRow("rejestr 0 z listą") << "E+W" << false << sw << "0e," << 0 << true;
}

void TestModSysUprawnienia::uprCheck()
{
    QFETCH(QString, poziom);
    QFETCH(bool, tylkoOdczyt);
    QFETCH(QString, tabela);
    QFETCH(QString, lista);
    QFETCH(int, rejestr);
    QFETCH(bool, podglad);

    FakeMainWindowUser okno;
    okno.tylkoOdczyt = tylkoOdczyt;
    UzytPoziom = poziom;
    // The list is saved even when empty, so the key exists and the check finds an empty list
    // instead of adding one.
    QVERIFY(BaseParSave(BazaDatabase, upr(), lista));
    QCOMPARE(UprCheck(tabela, rejestr), podglad);
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysUprawnienia::uprCheckWykluczenia_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("wykluczenia");
    QTest::addColumn<int>("rejestr");
    QTest::addColumn<bool>("podglad");
    QTest::addColumn<QList<qint32>>("ukryte");

    // An excluded register is view only and hidden; UprWykluczone lists the excluded numbers the
    // access list does not name, e.g. with "3p," and exclusions "3,7," only 7 stays hidden.
    QTest::newRow("wykluczony") << "E+W"
                                << ""
                                << "3,7," << 3 << true << QList<qint32>{3, 7};
    QTest::newRow("inny rejestr") << "E+W"
                                  << ""
                                  << "3,7," << 4 << false << QList<qint32>{3, 7};
    // Exclusion "13," does not touch register 3, which stays editable at E+W.
    QTest::newRow("numer w całości") << "E+W"
                                     << ""
                                     << "13," << 3 << false << QList<qint32>{13};
    // An "e" entry beats the exclusion: register 3 is editable and, being named in the list, not
    // hidden.
    QTest::newRow("edycja przed wykluczeniem") << "P"
                                               << "3e,"
                                               << "3," << 3 << false << QList<qint32>{};
    QTest::newRow("podgląd przed wykluczeniem") << "E+W"
                                                << "3p,"
                                                << "3,7," << 3 << true << QList<qint32>{7};
    // Hidden and refused alike, however the list is spaced.
    QTest::newRow("odstęp po przecinku") << "E+W"
                                         << ""
                                         << "999, 2," << 2 << true << QList<qint32>{999, 2};
    QTest::newRow("odstępy wokół wpisu") << "E+W"
                                         << ""
                                         << " 2 ,7," << 2 << true << QList<qint32>{2, 7};
    // Spacing in either list does not change the result: "2e" still beats excluding 2, and nothing
    // is hidden because both numbers are named.
    QTest::newRow("edycja z odstępem przed wykluczeniem") << "E+W"
                                                          << "7p, 2e,"
                                                          << "2, 7," << 2 << false << QList<qint32>{};
}

// An excluded register may not be edited, and the registers the user may not see are the excluded ones
// his access list does not name.
void TestModSysUprawnienia::uprCheckWykluczenia()
{
    QFETCH(QString, poziom);
    QFETCH(QString, lista);
    QFETCH(QString, wykluczenia);
    QFETCH(int, rejestr);
    QFETCH(bool, podglad);
    QFETCH(QList<qint32>, ukryte);

    FakeMainWindowUser okno;
    UzytPoziom = poziom;
    QVERIFY(BaseParSave(BazaDatabase, upr(), lista));
    QVERIFY(BaseParSave(BazaDatabase, WykluczeniaKlucz(QStringLiteral("swrkv")), wykluczenia));
    QCOMPARE(UprCheck(QStringLiteral("swrkv"), rejestr), podglad);
    QCOMPARE(UprWykluczone(QStringLiteral("swrkv")), ukryte);
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysUprawnienia::uprCheckBezUprawnien_data()
{
    QTest::addColumn<bool>("aktywny");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("poziom"); // "<brak>": no rights row
    QTest::addColumn<bool>("podglad");

    // The level makes them view only: the access list "3e," stored for them gives no edit.
    QTest::newRow("odwołany") << true << false << "<brak>" << true;
    // An inactive user stays view only even at E+W; an administrator with no rights row may edit
    // while active.
    QTest::newRow("nieaktywny") << false << false << "E+W" << true;
    QTest::newRow("nieaktywny administrator") << false << true << "<brak>" << true;
    QTest::newRow("poziom nieznany") << true << false << "X" << true;
    QTest::newRow("poziom małą literą") << true << false << "p" << true;
    // Active users with a rights row: the list keeps its meaning.
    QTest::newRow("aktywny z poziomem P") << true << false << "P" << false;
    QTest::newRow("administrator bez wiersza") << true << true << "<brak>" << false;
}

// A user whom the level makes view only stays so whatever his stored lists say, on every route that
// asks UprCheck for a register (cards, moves, deletes, register parameters).
void TestModSysUprawnienia::uprCheckBezUprawnien()
{
    QFETCH(bool, aktywny);
    QFETCH(bool, admin);
    QFETCH(QString, poziom);
    QFETCH(bool, podglad);

    FakeMainWindowUser okno;
    // Users and rights are cleared so BaseSetUser finds only this one user and takes the level
    // from these rows instead of from init.
    BazaDatabase.Execute(QStringLiteral("DELETE FROM dbupr"));
    BazaDatabase.Execute(QStringLiteral("DELETE FROM dboso"));
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES "
                                        "('JK', 'Kowalski', 'Jan', ?, ?)"),
                         {aktywny, admin});
    if (poziom != QLatin1String("<brak>"))
        BazaDatabase.Execute(
            QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('JK', 'KV', ?)"), {poziom});
    // The same edit entry is stored for every row, so only the user's state decides the answer.
    QVERIFY(BaseParSave(BazaDatabase, upr(), QStringLiteral("3e,")));
    BaseSetUser(BazaDatabase, QStringLiteral("JK"));
    QCOMPARE(UprCheck(QStringLiteral("swrkv"), 3), podglad);
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysUprawnienia::uprCheckBezWybranejBazy()
{
    UzytPoziom = QStringLiteral("E+W");
    QVERIFY(BaseParSave(BazaDatabase, upr(), QStringLiteral("3e,")));
    // With no main window the check answers view only.
    QVERIFY(UprCheck(QString(), 0)); // no main window at all
    FakeMainWindowUser okno;
    // An unknown read-only state is treated as view only, even though the list gives register 3
    // edit; only an explicit false lets "3e," apply.
    okno.tylkoOdczyt.reset();
    QVERIFY(UprCheck(QString(), 0));
    QVERIFY(UprCheck(QStringLiteral("swrkv"), 3));
    okno.tylkoOdczyt = false;
    QVERIFY(!UprCheck(QStringLiteral("swrkv"), 3));
}

void TestModSysUprawnienia::uprCheckBladZamyka()
{
    FakeMainWindowUser okno;
    UzytPoziom = QStringLiteral("E+W");
    // A list that cannot be read could hide a view-only entry: the check answers "view only".
    QVERIFY(BaseParSave(BazaDatabase, upr(), QStringLiteral("3p,")));
    BazaDatabase.Execute(QStringLiteral("UPDATE dbpar SET Wartosc = Null WHERE Indpar = ?"), {upr()});
    QVERIFY(UprCheck(QStringLiteral("swrkv"), 3));
    QCOMPARE(m_bledy, QStringList{QStringLiteral("UprCheck")});

    m_bledy.clear();
    // With no connection the list cannot be read either, so the answer is again view only with one
    // report; the reconnect restores the state the other tests expect.
    BaseDisconnect();
    QVERIFY(UprCheck(QStringLiteral("swrkv"), 3));
    QCOMPARE(m_bledy, QStringList{QStringLiteral("UprCheck")});
    QVERIFY(BaseConnect(m_baza, QString()));
}

void TestModSysUprawnienia::uprCheckZapisujeBrakujacyKlucz()
{
    FakeMainWindowUser okno;
    // With no list at E+W register 4 is editable, and the check stores the missing key with an
    // empty value.
    QVERIFY(!UprCheck(QStringLiteral("swrkv"), 4));
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT Wartosc FROM dbpar WHERE Indpar = ?"), {upr()}, jet::dbOpenSnapshot);
    QVERIFY(!rs.Eof());
    QCOMPARE(rs.Fields(0).Value().toString(), QString());
    rs.Close();
}

void TestModSysUprawnienia::uprDrukuj_data()
{
    QTest::addColumn<QString>("poziom");
    QTest::addColumn<bool>("drukuje");
    // Printing is allowed for E+W, EDW and P+W, and refused for P and for an empty level.
    QTest::newRow("E+W") << "E+W" << true;
    QTest::newRow("EDW") << "EDW" << true;
    QTest::newRow("P+W") << "P+W" << true;
    QTest::newRow("P") << "P" << false;
    QTest::newRow("pusty") << "" << false;
}

void TestModSysUprawnienia::uprDrukuj()
{
    QFETCH(QString, poziom);
    QFETCH(bool, drukuje);
    UzytPoziom = poziom;
    QCOMPARE(UprDrukuj(), drukuje);
}

void TestModSysUprawnienia::wykluczeniaKlucze_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QList<qint32>>("klucze");
    QTest::addColumn<QStringList>("bledne");

    // Good numbers are returned in order and every unusable entry goes to the second list:
    // letters, injected SQL, the empty entry between two commas, values beyond qint32 and "3e". A
    // trailing comma or blanks around an entry are not errors.
    QTest::newRow("pusta") << "" << QList<qint32>{} << QStringList{};
    QTest::newRow("7,9,") << "7,9," << QList<qint32>{7, 9} << QStringList{};
    QTest::newRow("bez końcowego przecinka") << "7,9" << QList<qint32>{7, 9} << QStringList{};
    QTest::newRow("odstępy") << " 7, 9 ," << QList<qint32>{7, 9} << QStringList{};
    QTest::newRow("litera") << "7,x,9," << QList<qint32>{7, 9} << QStringList{"x"};
    QTest::newRow("wstawka SQL") << "7,0) OR (1=1,9," << QList<qint32>{7, 9} << QStringList{"0) OR (1=1"};
    QTest::newRow("pusty wpis") << "7,,9," << QList<qint32>{7, 9} << QStringList{""};
    QTest::newRow("poza zakresem") << "99999999999,4," << QList<qint32>{4} << QStringList{"99999999999"};
    QTest::newRow("liczba z literą") << "3e," << QList<qint32>{} << QStringList{"3e"};
}

void TestModSysUprawnienia::wykluczeniaKlucze()
{
    QFETCH(QString, lista);
    QFETCH(QList<qint32>, klucze);
    QFETCH(QStringList, bledne);
    QStringList znalezione;
    QCOMPARE(WykluczeniaKlucze(lista, &znalezione), klucze);
    QCOMPARE(znalezione, bledne);
}

void TestModSysUprawnienia::wykluczeniaSql()
{
    const QString sql = QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa");
    const QString z79 =
        QStringLiteral("SELECT indrkv, nazwa FROM swrkv WHERE Indrkv NOT IN (7,9) ORDER BY nazwa");
    // The NOT IN condition goes in before ORDER BY, and an empty list leaves the query unchanged.
    QCOMPARE(WykluczeniaSql(sql, QStringLiteral("Indrkv"), {}), sql);
    QCOMPARE(WykluczeniaSql(sql, QStringLiteral("Indrkv"), {7, 9}), z79);
    // Each call first removes the clause put there before.
    QCOMPARE(WykluczeniaSql(z79, QStringLiteral("Indrkv"), {7, 9}), z79);
    QCOMPARE(WykluczeniaSql(z79, QStringLiteral("Indrkv"), {}), sql);
    QCOMPARE(WykluczeniaSql(z79, QStringLiteral("Indrkv"), {4}),
             QStringLiteral("SELECT indrkv, nazwa FROM swrkv WHERE Indrkv NOT IN (4) ORDER BY nazwa"));
    // A column name that is not a plain name is refused with a DzError instead of being placed
    // into the SQL.
    QVERIFY_THROWS_EXCEPTION(DzError, WykluczeniaSql(sql, QStringLiteral("Indrkv) OR (1"), {7}));
}

QStringList TestModSysUprawnienia::rejestry(VorCombo& combo) const
{
    QStringList nazwy;
    for (int i = 0; i < combo.ListCount(); ++i)
        nazwy << combo.ItemText(i);
    return nazwy;
}

void TestModSysUprawnienia::comboWykluczenia()
{
    BazaDatabase.Execute(QStringLiteral("DELETE FROM swrkv"));
    for (int k : {3, 7, 9})
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (?, ?, 'L')"),
                             {k, QStringLiteral("Rejestr %1").arg(k)});
    VorCombo combo;
    combo.SetDatabase(BazaDatabase);
    // The combo's query, set once here, is the one ComboWykluczenia rewrites.
    combo.SetSql(QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa"));

    // With no exclusion key the query is untouched and all three registers are listed.
    ComboWykluczenia(combo, QStringLiteral("swrkv"), QStringLiteral("Indrkv"));
    QCOMPARE(combo.Sql(), QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa"));
    QCOMPARE(rejestry(combo), (QStringList{"Rejestr 3", "Rejestr 7", "Rejestr 9"}));

    // The key is written out literally as the exclusion key of user "JK" for swrkv.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"), QStringLiteral("7,9,")));
    ComboWykluczenia(combo, QStringLiteral("swrkv"), QStringLiteral("Indrkv"));
    // A second call leaves a single condition, since the earlier one is removed first.
    ComboWykluczenia(combo, QStringLiteral("swrkv"), QStringLiteral("Indrkv"));
    QCOMPARE(combo.Sql(),
             QStringLiteral("SELECT indrkv, nazwa FROM swrkv WHERE Indrkv NOT IN (7,9) ORDER BY nazwa"));
    QCOMPARE(rejestry(combo), QStringList{"Rejestr 3"});
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysUprawnienia::comboWykluczeniaBledneWpisy()
{
    BazaDatabase.Execute(QStringLiteral("DELETE FROM swrkv"));
    for (int k : {3, 7, 9})
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (?, ?, 'L')"),
                             {k, QStringLiteral("Rejestr %1").arg(k)});
    VorCombo combo;
    combo.SetDatabase(BazaDatabase);
    combo.SetSql(QStringLiteral("SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa"));

    // Bad entries are dropped and the rest still apply: 7 and 9 are excluded and only register 3
    // remains.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"), QStringLiteral("7,0) OR (1=1,9,")));
    ComboWykluczenia(combo, QStringLiteral("swrkv"), QStringLiteral("Indrkv"));
    QCOMPARE(combo.Sql(),
             QStringLiteral("SELECT indrkv, nazwa FROM swrkv WHERE Indrkv NOT IN (7,9) ORDER BY nazwa"));
    QCOMPARE(rejestry(combo), QStringList{"Rejestr 3"});
    QCOMPARE(m_bledy, QStringList{QStringLiteral("ComboWykluczenia")});
    // The report carries number 13 and names the rejected text in its description.
    QCOMPARE(m_info.first().Number, 13L);
    QVERIFY(m_info.first().Description.contains(QStringLiteral("0) OR (1=1")));

    // Nothing usable: no condition at all, every register shown.
    m_bledy.clear();
    // A list with no usable number gives no condition at all, so every register is shown, and the
    // bad entry is still reported.
    QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("WYKJKswrkv"), QStringLiteral("x,")));
    ComboWykluczenia(combo, QStringLiteral("swrkv"), QStringLiteral("Indrkv"));
    QCOMPARE(rejestry(combo), (QStringList{"Rejestr 3", "Rejestr 7", "Rejestr 9"}));
    QCOMPARE(m_bledy, QStringList{QStringLiteral("ComboWykluczenia")});
}

void TestModSysUprawnienia::uprWlasne_data()
{
    QTest::addColumn<QString>("flaga"); // "<brak>": no key
    QTest::addColumn<QString>("zapisal");
    QTest::addColumn<bool>("wolno");

    // Without the "USEREDJK" flag, or with an empty or "0" flag, records saved by anyone may be
    // changed; with "1" only the user's own, letter case aside, and a record with no saving user
    // is refused.
    QTest::newRow("bez klucza, cudzy") << "<brak>"
                                       << "AB" << true;
    QTest::newRow("pusta flaga, cudzy") << ""
                                        << "AB" << true;
    QTest::newRow("0, cudzy") << "0"
                              << "AB" << true;
    QTest::newRow("1, własny") << "1"
                               << "JK" << true;
    QTest::newRow("1, własny innymi literami") << "1"
                                               << "jk" << true;
    QTest::newRow("1, cudzy") << "1"
                              << "AB" << false;
    QTest::newRow("1, bez zapisującego") << "1"
                                         << "" << false;
}

void TestModSysUprawnienia::uprWlasne()
{
    QFETCH(QString, flaga);
    QFETCH(QString, zapisal);
    QFETCH(bool, wolno);
    // The flag row is written only when the data row asks for it.
    if (flaga != QStringLiteral("<brak>"))
        QVERIFY(BaseParSave(BazaDatabase, QStringLiteral("USEREDJK"), flaga));
    QCOMPARE(UprWlasne(zapisal), wolno);
    // The check adds no key.
    QCOMPARE(bool(BaseParFind(BazaDatabase, QStringLiteral("USEREDJK"))), flaga != QStringLiteral("<brak>"));
    QVERIFY(m_bledy.isEmpty());
}

QTEST_MAIN(TestModSysUprawnienia)
#include "tst_ModSysUprawnienia.moc"
