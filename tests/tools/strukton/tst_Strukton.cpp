/*
 * Tests the structure tool's library. StruktonUtworz makes a database with the program's current
 * structure or an older version of it. StruktonAktualizuj upgrades a file and returns the version
 * it found. StruktonUruchom runs the tool's command line with a password callback and leaves a
 * status in the registry. Each test works on a file of its own in the fixture's temporary folder,
 * opening and closing it through a jet Workspace and Database. Where an upgrade must refuse or do
 * nothing, the test compares the file's bytes before and after.
 */
#include "DzError.h"
#include "StruktonFixture.h"
#include "jet/dao/DBEngine.h"

// The creator and the structure upgrade, through the library.
class TestStrukton : public StruktonFixture
{
    Q_OBJECT
private slots:
    void nowaBazaMaCalaStrukture();
    void istniejacyPlikZostaje();
    void zapytaniaProgramu_data();
    void zapytaniaProgramu();
    void aktualizacja_data();
    void aktualizacja();
    void bazaInnegoProgramu();
    void aktualnaBazaBezZmian();
    void dziennikInnegoProgramu();
    void nieudanaAktualizacjaZostawiaPlik_data();
    void nieudanaAktualizacjaZostawiaPlik();
    void bazaBezStrukturyPakietu();
    void bazaZHaslem();

private:
    static void dane(jet::Database& db);
    static int pola(jet::Database& db, const QString& tabela);
};

// Counts the fields of a table as the library reads its definition; the tests use it to tell dboso
// of 2.0 and 2.1 (8 fields) from the later one (9).
int TestStrukton::pola(jet::Database& db, const QString& tabela)
{
    return int(db.TableDefs().Item(tabela).Fields.size());
}

// A few rows in every table, as the program's windows would write them.
void TestStrukton::dane(jet::Database& db)
{
    // The rows are ordered so that each key they refer to already exists. kvkar's Indskv, Indgkv,
    // Indpra and Indjed point at rows inserted above it, taking each table's first AutoNumber as
    // 1. Zasilacz has Parent 1, the laptop. Biurko's Indpra 0 and Krzesło's -1 are what the
    // queries list as [Magazyn] and [Kosz].
    const char* wiersze[] = {
        "INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES ('AD', 'Administrator', "
        "'Programu', True, True)",
        "INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin, Email) VALUES ('JK', 'Kowalski', 'Jan', "
        "True, False, 'jk@firma.pl')",
        "INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) VALUES ('XX', 'Łukasz', 'Były', False, "
        "False)",
        "INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('JK', 'KV', 'E+W')",
        "INSERT INTO dbfir (Nazwa) VALUES ('Nazwa firmy...') ",
        "INSERT INTO swgpc (Nazwa) VALUES ('Biuro')",
        "INSERT INTO swkom (Nazwa, Email) VALUES ('Księgowość', 'ksiegowosc@firma.pl')",
        "INSERT INTO swgkv (Nazwa) VALUES ('Komputery')",
        "INSERT INTO swskv (Nazwa) VALUES ('Sprawny')",
        "INSERT INTO swjed (Indjed, Nazwa) VALUES ('szt', 'sztuka')",
        "INSERT INTO swusk (nazwa) VALUES ('Urząd Skarbowy Łódź-Bałuty')",
        "INSERT INTO swpra (Nazwisko, Imie, Aktywny, Indgpc, Indkom, Email) VALUES ('Nowak', 'Anna', True, "
        "1, 1, 'anna@firma.pl')",
        "INSERT INTO swrkv (nazwa, Rodzaj, NumAuto, NumSzablon, Startilosc) VALUES ('Sprzęt', 'S', True, "
        "'L/R', 1)",
        "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Indjed, Cenazak, Numkvi, Datazak, "
        "Miesiac, Rok, Indoso, Srodek) "
        "VALUES (1, 'Laptop', 1, 1, 1, 1, 'szt', 3500.5, '1/2024', #2024-03-05#, 3, 2024, 'AD', True)",
        "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Parent, Ilosc, Indjed, Cenazak, Miesiac, "
        "Rok) "
        "VALUES (1, 'Zasilacz', 1, 1, 1, 1, 2, 'szt', 120, 0, 0)",
        "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Miesiac, Rok) VALUES (1, 'Biurko', "
        "1, 1, 0, 1, 0, 0)",
        "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Miesiac, Rok) VALUES (1, "
        "'Krzesło', 1, 1, -1, 1, 0, 0)",
        "INSERT INTO swgko (Nazwa) VALUES ('Dostawcy')",
        "INSERT INTO swfpl (Nazwa) VALUES ('Przelew')",
        "INSERT INTO swkon (Nazwa, Skrot, Symbol, NumZew, TerDni, Aktywny, Indgko, TerPlat, Indoso, Datazap, "
        "Email) "
        "VALUES ('Hurtownia Żak', '', 'ZAK', 'Z-1', 1.5, True, 1, '[data]', 'AD', Now(), '')",
        "INSERT INTO swpko (Indkon, Email) VALUES (1, 'biuro@zak.pl')",
        "INSERT INTO dblnk (Kartoteka, Tablica, Rejestr, Numer, Pozycja, Nazwa, Plik) "
        "VALUES ('Sprzęt', 'KVKAR', 1, '1', 0, 'Faktura', '<Dokumenty>\\Faktura.pdf')",
        "INSERT INTO dbpar (Indpar, Wartosc) VALUES ('SYGOPLATY', '')",
    };
    // With dbFailOnError a statement the structure refuses throws, so a missing or mistyped field
    // fails the test at the row that needs it.
    for (const char* sql : wiersze)
        db.Execute(QString::fromUtf8(sql), jet::dbFailOnError);
}

void TestStrukton::nowaBazaMaCalaStrukture()
{
    const QString plik = sciezka(QStringLiteral("nowa.mdb"));
    StruktonUtworz(plik);

    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db = ws.OpenDatabase(plik);
    // The test pins the current version at 2.4, so a change to SchemaWersjaProgramu has to be made
    // here too.
    QCOMPARE(StruktonWersja(db), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    QCOMPARE(SchemaWersjaProgramu, (SchemaWersja{2, 4}));

    const jet::TableDefs tabele = db.TableDefs();
    // Each schema table is compared field by field in order: name (ignoring letter case), type,
    // required, AutoNumber and validation text. Size and zero-length are checked for Text fields
    // only.
    for (const SchemaTabela& t : SchemaTabele()) {
        QVERIFY2(tabele.Contains(t.Nazwa), qPrintable(t.Nazwa));
        const jet::TableDef& def = tabele.Item(t.Nazwa);
        QCOMPARE(def.Fields.size(), qsizetype(t.Pola.size()));
        for (size_t i = 0; i < t.Pola.size(); ++i) {
            const SchemaPole& p = t.Pola[i];
            const jet::FieldDef& f = def.Fields[qsizetype(i)];
            const QByteArray gdzie = (t.Nazwa + QLatin1Char('.') + p.Nazwa).toUtf8();
            QVERIFY2(f.Name.compare(p.Nazwa, Qt::CaseInsensitive) == 0, gdzie.constData());
            QVERIFY2(f.Type == int(p.Typ), gdzie.constData());
            if (p.Typ == SchemaTyp::Text)
                QVERIFY2(f.Size == p.Rozmiar, gdzie.constData());
            QVERIFY2(f.Required == p.Wymagane, gdzie.constData());
            QVERIFY2(f.AutoIncrement == p.Autonumer, gdzie.constData());
            QVERIFY2(f.ValidationText == p.Opis, gdzie.constData());
            if (p.Typ == SchemaTyp::Text)
                QVERIFY2(f.AllowZeroLength == p.PustyTekst, gdzie.constData());
        }
    }

    // The creator writes a single dbprg row, registering the program as KV.
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM dbprg"), jet::dbOpenSnapshot);
    QCOMPARE(rs.RecordCount(), qint64(1));
    QCOMPARE(rs.Fields(QStringLiteral("Indprg")).Value().toString(), QStringLiteral("KV"));
    QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("Deruroraz"));
    rs.Close();
    // Users' table of the current structure has the department: more than 8 fields.
    QCOMPARE(pola(db, QStringLiteral("dboso")), 9);

    // Keys: AutoNumbers are handed out, a repeated key is refused whatever its letter case.
    rs = db.OpenRecordset(QStringLiteral("SELECT * FROM swgkv"), jet::dbOpenDynaset);
    // The AutoNumber is read right after AddNew, before Update, and must already be positive.
    rs.AddNew();
    const int klucz = rs.Fields(QStringLiteral("Indgkv")).Value().toInt();
    QVERIFY(klucz > 0);
    rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("Meble");
    rs.Update();
    rs.Close();
    // 'kpl' and then 'KPL': keys compare without regard to letter case, so the second insert is a
    // duplicate and must raise ErrDuplicateKey rather than be stored.
    db.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('kpl', 'komplet')"));
    try {
        db.Execute(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES ('KPL', 'inny')"));
        QFAIL("a repeated unit key was stored");
    } catch (const DzError& e) {
        QCOMPARE(e.number(), jet::ErrDuplicateKey);
    }
    db.Close();
    ws.Close();
}

void TestStrukton::istniejacyPlikZostaje()
{
    const QString plik = sciezka(QStringLiteral("istniejacy.mdb"));
    {
        QFile f(plik);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These bytes are no database. The creator must refuse the name with ErrDatabaseExists and
        // leave the bytes as they are.
        f.write("cudze dane");
    }
    try {
        StruktonUtworz(plik);
        QFAIL("an existing file was overwritten");
    } catch (const DzError& e) {
        QCOMPARE(e.number(), jet::ErrDatabaseExists);
    }
    QCOMPARE(zawartosc(plik), QByteArray("cudze dane"));
}

// Statements of the program's windows, as they stand, over a database the creator made.
void TestStrukton::zapytaniaProgramu_data()
{
    QTest::addColumn<QString>("sql");
    // The number of rows a SELECT must return over the data of dane().
    QTest::addColumn<int>("wiersze"); // -1: an action query

    // The data tag also names the database file, so each row has a file of its own.
    auto z = [](const char* nazwa, const char* sql, int wiersze) {
        QTest::newRow(nazwa) << QString::fromUtf8(sql) << wiersze;
    };
    // 3: all three users, the inactive XX included.
    z("użytkownicy bazy",
      "SELECT indoso, indoso & iif(dboso.Admin,'(A)','') & Chr(9) & nazwisko & ' ' & imie FROM dboso ORDER "
      "BY "
      "nazwisko, imie",
      3);
    // 1: only JK is active and not an admin.
    z("kandydaci do programu",
      "SELECT indoso, indoso & Chr(9) & nazwisko & ' ' & imie FROM dboso WHERE Aktywny = True And Admin = "
      "False "
      "ORDER BY nazwisko, imie",
      1);
    // 2: AD as an admin and JK through his KV right in dbupr; XX is left out as inactive.
    z("użytkownicy programu",
      "SELECT dboso.indoso, dboso.nazwisko & ' ' & dboso.imie FROM dbupr RIGHT JOIN dboso ON dbupr.indoso = "
      "dboso.indoso WHERE dboso.Aktywny = True AND ( dboso.Admin = True Or dbupr.indprg = 'KV' ) ORDER BY "
      "dboso.Nazwisko, dboso.Imie ",
      2);
    z("programy", "SELECT * FROM dbprg", 1);
    // 'sygoplaty' finds the key stored as SYGOPLATY, since text comparison ignores letter case.
    z("parametr", "SELECT * FROM dbpar WHERE indpar = 'sygoplaty'", 1);
    z("działy", "SELECT indkom, nazwa FROM swkom ORDER BY nazwa", 1);
    z("rejestry", "SELECT indrkv, nazwa FROM swrkv ORDER BY nazwa", 1);
    z("rejestr", "SELECT * FROM swrkv WHERE Indrkv = 1 ", 1);
    z("urzędy skarbowe", "SELECT indusk, nazwa FROM swusk ORDER BY nazwa", 1);
    z("firma", "SELECT * FROM dbfir", 1);
    z("logo", "SELECT logo FROM dbfir", 1);
    // Each of these reads a dbfir field and must find the single row dane() wrote.
    z("nagłówek raportu", "SELECT Naglowek1, Naglowek2, Naglowek3, NIP, NIPU FROM dbfir", 1);
    z("pracownicy",
      "SELECT swpra.indpra, swpra.Aktywny, swgpc.nazwa, swkom.Nazwa, swpra.Nazwisko & ' ' & swpra.Imie As "
      "[NazwiskoImie], swpra.Numpok, swpra.Telefon, swpra.email, swpra.wzrost, swpra.kolnierz, swpra.obuwie, "
      "swpra.Uwagi FROM swpra, swgpc, swkom WHERE swpra.indgpc = swgpc.indgpc And swpra.indkom = "
      "swkom.Indkom "
      "ORDER BY swpra.Nazwisko, swpra.Imie ",
      1);
    // 3: dbfir holds exactly one row (as "firma" checks), so each constant SELECT gives one row,
    // and Anna adds the third.
    z("właściciele",
      "SELECT -1, '[Kosz]' FROM dbfir UNION SELECT 0, '[Magazyn]' FROM dbfir UNION SELECT indpra, nazwisko & "
      "' ' "
      "& imie FROM swpra ORDER BY 2",
      3);
    z("słowniki przedmiotu", "SELECT indjed, indjed & Chr(9) & nazwa FROM swjed ORDER BY indjed", 1);
    // 'SZT' finds 'szt'.
    z("jednostka", "SELECT * FROM swjed WHERE indjed = 'SZT'", 1);
    // 1: the laptop is the only item of register 1 with Indpra 1 and no parent, and Zasilacz is
    // its one child.
    z("drzewo: korzenie",
      "SELECT parent, indkvi, nazwa, ilosc, indjed, ikona, numkvi, numkat, numser, cenazak FROM kvkar WHERE "
      "indrkv = 1 And indpra = 1 And parent is null ORDER BY nazwa ",
      1);
    z("drzewo: składniki",
      "SELECT parent, indkvi, nazwa, ilosc, indjed, ikona, numkvi, numkat, numser, cenazak  FROM kvkar WHERE "
      "indrkv = 1 And indpra = 1 And parent = 1 ORDER BY nazwa ",
      1);
    // 0: no two items of register 1 name each other as parent.
    z("drzewo: pętle",
      "SELECT parent, indkvi, nazwa, ilosc, indjed, ikona FROM kvkar WHERE indrkv = 1 And indpra = 1 And  "
      "Str(indkvi) & '_' & Str(parent)  IN ( SELECT Str(parent) & '_' & Str(indkvi) FROM kvkar WHERE indrkv "
      "= 1 "
      ") ORDER BY nazwa ",
      0);
    // 4: the laptop and Zasilacz held by Anna, Biurko as [Magazyn] and Krzesło as [Kosz]. Column
    // 13 of ORDER BY is kvkar.Nazwa.
    z("lista przedmiotów",
      "SELECT kvkar.indkvi, kvkar.Datazak, kvkar.Data, kvkar.Indgkv, swgkv.nazwa, kvkar.Indpra, "
      "swpra.nazwisko & "
      "' ' & swpra.imie As [Nazpra], kvkar.Numkvi, kvkar.Numkat, kvkar.Numser, kvkar.Indskv, swskv.nazwa, "
      "kvkar.Nazwa, kvkar.Ilosc, kvkar.Indjed, kvkar.Cenazak, kvkar.Ilosc * kvkar.Cenazak As [Wartosc], "
      "kvkar.Srodek, kvkar.Uwagi, kvkar.Indoso FROM kvkar, swpra, swgkv, swskv WHERE kvkar.indpra = "
      "swpra.indpra "
      "And kvkar.indgkv = swgkv.Indgkv And kvkar.indskv = swskv.indskv  UNION SELECT kvkar.indkvi, "
      "kvkar.Datazak, kvkar.Data, kvkar.Indgkv, swgkv.nazwa, kvkar.Indpra, '[Magazyn]', kvkar.Numkvi, "
      "kvkar.Numkat, kvkar.Numser, kvkar.Indskv, swskv.nazwa, kvkar.Nazwa, kvkar.Ilosc, kvkar.Indjed,  "
      "kvkar.Cenazak, kvkar.Ilosc * kvkar.Cenazak, kvkar.Srodek, kvkar.Uwagi, kvkar.Indoso FROM kvkar, "
      "swgkv, "
      "swskv WHERE kvkar.indpra = 0 And kvkar.indgkv = swgkv.Indgkv And kvkar.indskv = swskv.indskv  UNION "
      "SELECT kvkar.indkvi, kvkar.Datazak, kvkar.Data, kvkar.Indgkv, swgkv.nazwa, kvkar.Indpra, '[Kosz]', "
      "kvkar.Numkvi, kvkar.Numkat, kvkar.Numser, kvkar.Indskv, swskv.nazwa, kvkar.Nazwa, kvkar.Ilosc, "
      "kvkar.Indjed,  kvkar.Cenazak, kvkar.Ilosc * kvkar.Cenazak, kvkar.Srodek, kvkar.Uwagi, kvkar.Indoso "
      "FROM "
      "kvkar, swgkv, swskv WHERE kvkar.indpra < 0 And kvkar.indgkv = swgkv.Indgkv And kvkar.indskv = "
      "swskv.indskv  ORDER BY 13",
      4);
    // 1: an aggregate with no GROUP BY gives one row, even over the single [Magazyn] item.
    z("suma listy",
      "SELECT sum(kvkar.Ilosc), count(*), sum(kvkar.Ilosc * kvkar.cenazak)  FROM kvkar, swgkv, swskv WHERE "
      "kvkar.indpra = 0 And kvkar.indgkv = swgkv.Indgkv And kvkar.indskv = swskv.indskv ",
      1);
    // 7: one register, one item group, [Magazyn], [Kosz], Anna, one employee group and one
    // department, one row each.
    z("statystyka",
      "SELECT '1. Wg rejestrów' As [Rodzaj], swrkv.nazwa as [Nazwa], count(*) As [Liczba], count(parent) As "
      "[Elementy], sum(kvkar.ilosc) As [Ilosc], sum(kvkar.ilosc*kvkar.cenazak) As [Wartosc] FROM swrkv, "
      "kvkar "
      "WHERE swrkv.indrkv = kvkar.indrkv GROUP BY swrkv.nazwa UNION SELECT '2. Wg grup przedmiotów', "
      "swgkv.nazwa, count(*), count(parent), sum(kvkar.ilosc) , sum(kvkar.ilosc*kvkar.cenazak) FROM swgkv, "
      "kvkar "
      "WHERE swgkv.indgkv = kvkar.indgkv GROUP BY swgkv.nazwa UNION SELECT '3. Wg użytkowników', "
      "'[Magazyn]', "
      "count(*), count(parent), sum(kvkar.ilosc), sum(kvkar.ilosc*kvkar.cenazak) FROM kvkar WHERE "
      "kvkar.indpra = "
      "0 UNION SELECT '3. Wg użytkowników', '[Kosz]', count(*), count(parent), sum(kvkar.ilosc), "
      "sum(kvkar.ilosc*kvkar.cenazak) FROM kvkar WHERE kvkar.indpra = -1 UNION SELECT '3. Wg użytkowników', "
      "swpra.nazwisko & ' ' & swpra.imie, count(*), count(parent), sum(kvkar.ilosc) , "
      "sum(kvkar.ilosc*kvkar.cenazak) FROM swpra, kvkar WHERE swpra.indpra = kvkar.indpra GROUP BY "
      "swpra.nazwisko & ' ' & swpra.imie UNION SELECT '4. Wg grup pracowników', swgpc.nazwa, count(*), "
      "count(parent), sum(kvkar.ilosc) , sum(kvkar.ilosc*kvkar.cenazak) FROM swgpc, swpra, kvkar WHERE "
      "swgpc.indgpc = swpra.indgpc And swpra.indpra = kvkar.indpra GROUP BY swgpc.nazwa UNION SELECT '5. Wg "
      "działów firmy', swkom.nazwa, count(*), count(parent), sum(kvkar.ilosc) , "
      "sum(kvkar.ilosc*kvkar.cenazak) "
      "FROM swkom, swpra, kvkar WHERE swkom.indkom = swpra.indkom And swpra.indpra = kvkar.indpra GROUP BY "
      "swkom.nazwa ",
      7);
    // 1: only the laptop has Miesiac 3 and Rok 2024; the others were given 0 and 0.
    z("numeracja",
      "SELECT numkvi AS [ost_numer], datazak As [ost_data], iif(isnull(numkvi),0,val(numkvi)) FROM kvkar "
      "WHERE "
      "indrkv = 1 And Miesiac = 3 And Rok = 2024 ORDER BY 3 DESC ",
      1);
    // 4: every kvkar row is in register 1.
    z("struktura rejestru", "SELECT parent, indkvi FROM kvkar WHERE indrkv = 1", 4);
    z("grupy kontrahentów", "SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa", 1);
    z("formy płatności", "SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa", 1);
    // 'z-1' finds 'Z-1'.
    z("oznaczenie zewnętrzne", "SELECT * FROM swkon WHERE NumZew = 'z-1'", 1);
    // 0: no contractor has key 0.
    z("nowy kontrahent", "SELECT * FROM swkon WHERE indkon = 0 ", 0);
    z("adres kontrahenta", "SELECT Email FROM swkon WHERE indkon = 1", 1);
    z("adres osoby kontrahenta", "SELECT Email FROM swpko WHERE indkon = 1", 1);
    // 1: Anna, the only employee, whose address is not empty.
    z("adresy pracowników",
      "SELECT Email, Nazwisko & ' ' & imie & ' [' & email & ']' FROM swpra WHERE len(Email) > 0 ORDER BY "
      "nazwisko, imie",
      1);
    z("załączniki",
      "SELECT * FROM dblnk WHERE tablica = 'KVKAR' And rejestr = 1 And Numer = '1' And Pozycja = 0 ORDER BY "
      "nazwa ",
      1);
    // Action statements need only to run without error. Updates that match no row, such as
    // register 7, still have to name fields that exist.
    z("usunięci pracownicy",
      "UPDATE kvkar SET indpra = 0 WHERE indpra > 0 And indpra NOT in (SELECT indpra FROM swpra)", -1);
    z("kolejność wydruku", "UPDATE kvkar SET Strord = 1, Strpoz = 0 WHERE indkvi = 1", -1);
    z("rejestr bez zestawów", "UPDATE kvkar SET Parent = Null WHERE indrkv = 7", -1);
    z("bez logo", "UPDATE dbfir Set Logo = Null", -1);
    z("usunięcie załączników",
      "DELETE FROM dblnk WHERE tablica = 'KVKAR' And rejestr = 1 And Numer = '1' And Pozycja = 0", -1);
    // The firm table takes a second row with the same name.
    z("pierwszy wiersz firmy", "INSERT INTO dbfir (Nazwa) VALUES ('Nazwa firmy...') ", -1);
}

void TestStrukton::zapytaniaProgramu()
{
    QFETCH(QString, sql);
    QFETCH(int, wiersze);

    // Each row works on a fresh file named after its tag, so one row's action query cannot change
    // another row's data.
    const QString plik = sciezka(QStringLiteral("zapytania-%1.mdb").arg(QTest::currentDataTag()));
    StruktonUtworz(plik);
    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db = ws.OpenDatabase(plik);
    dane(db);
    if (wiersze < 0) {
        db.Execute(sql, jet::dbFailOnError);
    } else {
        jet::Recordset rs = db.OpenRecordset(sql, jet::dbOpenSnapshot);
        QCOMPARE(rs.RecordCount(), qint64(wiersze));
        rs.Close();
    }
    db.Close();
    ws.Close();
}

void TestStrukton::aktualizacja_data()
{
    QTest::addColumn<int>("minor");
    // Every older 2.x version the creator can make; 2.4 is the current one.
    QTest::newRow("2.0") << 0;
    QTest::newRow("2.1") << 1;
    QTest::newRow("2.2") << 2;
    QTest::newRow("2.3") << 3;
}

void TestStrukton::aktualizacja()
{
    QFETCH(int, minor);
    const SchemaWersja stara{2, minor};
    const QString plik = sciezka(QStringLiteral("stara-%1.mdb").arg(minor));
    // Given a version, the creator makes that version's structure. The checks show dboso gets its
    // ninth field from 2.2 on, and dblnk exists from 2.1 on.
    StruktonUtworz(plik, stara);
    {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database db = ws.OpenDatabase(plik);
        QCOMPARE(StruktonWersja(db), std::optional<SchemaWersja>(stara));
        QCOMPARE(pola(db, QStringLiteral("dboso")), minor < 2 ? 8 : 9);
        QCOMPARE(db.TableDefs().Contains(QStringLiteral("dblnk")), minor >= 1);
        // A user, an item and a parameter written under the old structure, to see them kept
        // through the upgrade.
        db.Execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Aktywny, Admin) VALUES ('AD', "
                                  "'Administrator', True, True)"));
        db.Execute(QStringLiteral("INSERT INTO kvkar (Indrkv, Nazwa, Indpra) VALUES (1, 'Szafa', 0)"));
        db.Execute(QStringLiteral("INSERT INTO dbpar (Indpar, Wartosc) VALUES ('FAOZNACZ', 'XYZ')"));
        db.Close();
        ws.Close();
    }

    // The upgrade returns the version it found, not the one it produced.
    QCOMPARE(StruktonAktualizuj(plik), std::optional<SchemaWersja>(stara));

    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db = ws.OpenDatabase(plik);
    QCOMPARE(StruktonWersja(db), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    QCOMPARE(pola(db, QStringLiteral("dboso")), 9);
    const jet::TableDefs tabele = db.TableDefs();
    // After an upgrade only the presence of each schema table and field is checked. Order and
    // attributes are compared only for a newly made file.
    for (const SchemaTabela& t : SchemaTabele()) {
        QVERIFY2(tabele.Contains(t.Nazwa), qPrintable(t.Nazwa));
        for (const SchemaPole& p : t.Pola)
            QVERIFY2(tabele.Item(t.Nazwa).findField(p.Nazwa),
                     qPrintable(t.Nazwa + QLatin1Char('.') + p.Nazwa));
    }
    // The item list's sort and search indexes, each on its column.
    QStringList indeksy;
    for (const jet::IndexDef& i : tabele.Item(QStringLiteral("kvkar")).Indexes)
        indeksy << i.Name + QLatin1Char('=') + i.Fields.join(QLatin1Char(','));
    // Each index is written as name=fields and compared ignoring letter case; Rejestr spans Indrkv
    // and then Indpra.
    for (const char* i : {"Nazwa=Nazwa", "Numkvi=Numkvi", "Numser=Numser", "Rejestr=Indrkv,Indpra"})
        QVERIFY2(indeksy.contains(QLatin1String(i), Qt::CaseInsensitive), qPrintable(indeksy.join(u' ')));
    // Kept data, and the new fields in use.
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar"), jet::dbOpenDynaset);
    QCOMPARE(rs.RecordCount(), qint64(1));
    QCOMPARE(rs.Fields(QStringLiteral("Nazwa")).Value().toString(), QStringLiteral("Szafa"));
    // The kept item reads null in Strord, and a value can then be stored there.
    QVERIFY(rs.Fields(QStringLiteral("Strord")).Value().isNull());
    rs.Edit();
    rs.Fields(QStringLiteral("Strord")) = 3;
    rs.Update();
    rs.Close();
    // Writes that use the current structure: the department in dboso, and a row in dblnk, which a
    // 2.0 file lacked.
    db.Execute(QStringLiteral("UPDATE dboso SET Indkom = 1 WHERE Indoso = 'AD'"));
    db.Execute(QStringLiteral("INSERT INTO dblnk (Tablica, Rejestr, Numer, Pozycja, Nazwa, Plik) "
                              "VALUES ('KVKAR', 1, '1', 0, 'a', 'b')"));
    rs = db.OpenRecordset(QStringLiteral("SELECT Wartosc FROM dbpar WHERE Indpar = 'FAOZNACZ'"),
                          jet::dbOpenSnapshot);
    // The parameter written before the upgrade keeps its value.
    QCOMPARE(rs.Fields(0).Value().toString(), QStringLiteral("XYZ"));
    rs.Close();
    rs = db.OpenRecordset(QStringLiteral("SELECT * FROM dbprg"), jet::dbOpenSnapshot);
    // Still one dbprg row: the upgrade updates the program's row and adds no second one.
    QCOMPARE(rs.RecordCount(), qint64(1));
    rs.Close();
    db.Close();
    ws.Close();
}

void TestStrukton::bazaInnegoProgramu()
{
    // A suite database without this program's structure: its tables and its row are added.
    const QString plik = sciezka(QStringLiteral("inny-program.mdb"));
    StruktonUtworz(plik, SchemaWersja{2, 0});
    {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database db = ws.OpenDatabase(plik);
        // Without kvkar and with its only dbprg row turned into another program's (HW), the file
        // has no structure of this program.
        db.DeleteTable(QStringLiteral("kvkar"));
        db.Execute(QStringLiteral("UPDATE dbprg SET Indprg = 'HW', Nazwa = 'Halwent'"));
        db.Close();
        ws.Close();
    }
    // An empty optional: no version of this program was found, yet the structure is added.
    QCOMPARE(StruktonAktualizuj(plik), std::optional<SchemaWersja>());

    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db = ws.OpenDatabase(plik);
    QCOMPARE(StruktonWersja(db), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    QCOMPARE(pola(db, QStringLiteral("kvkar")),
             int(SchemaTabelaZnajdz(QStringLiteral("kvkar"))->Pola.size()));
    jet::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM dbprg ORDER BY Indprg"), jet::dbOpenSnapshot);
    // 2: the HW row is kept and the KV row is added beside it.
    QCOMPARE(rs.RecordCount(), qint64(2));
    rs.Close();
    db.Close();
    ws.Close();
}

void TestStrukton::aktualnaBazaBezZmian()
{
    const QString plik = sciezka(QStringLiteral("aktualna.mdb"));
    StruktonUtworz(plik);
    const QByteArray przed = zawartosc(plik);
    // A file already at the current version comes back byte for byte unchanged, and the version it
    // carries is returned.
    QCOMPARE(StruktonAktualizuj(plik), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    QCOMPARE(zawartosc(plik), przed);

    // A newer structure than the tool knows is not touched either.
    {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database db = ws.OpenDatabase(plik);
        // 3.0 in the KV row is newer than the tool's 2.4. The upgrade reports 3.0 and writes
        // nothing.
        db.Execute(QStringLiteral("UPDATE dbprg SET VerMajor = 3, VerMinor = 0 WHERE Indprg = 'KV'"));
        db.Close();
        ws.Close();
    }
    const QByteArray nowsza = zawartosc(plik);
    QCOMPARE(StruktonAktualizuj(plik), std::optional<SchemaWersja>(SchemaWersja{3, 0}));
    QCOMPARE(zawartosc(plik), nowsza);
}

void TestStrukton::nieudanaAktualizacjaZostawiaPlik_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("przeszkoda");
    // A 2.0 database in which something else already holds the name of a table that 2.1 brings: the
    // upgrade has changed dboso before it fails on that name.
    QTest::newRow("tabela 2.1") << 0 << QStringLiteral("CREATE VIEW dblnk AS SELECT 1 AS x");
    // A 2.3 database in which the name of the last index of 2.4 is taken: the first two were made.
    QTest::newRow("indeks 2.4") << 3 << QStringLiteral("CREATE TABLE \"kvkar:Numser\" (x)");
}

// All of a failed upgrade is undone.
void TestStrukton::nieudanaAktualizacjaZostawiaPlik()
{
    QFETCH(int, minor);
    QFETCH(QString, przeszkoda);
    const QString plik = sciezka(QStringLiteral("zepsuta-%1.mdb").arg(minor));
    StruktonUtworz(plik, SchemaWersja{2, minor});
    // The obstacle goes in through plain SQLite, after the creator has made the older version.
    sqlite(plik, przeszkoda.toUtf8().constData());
    const QByteArray przed = zawartosc(plik);

    // The upgrade must throw, and the bytes must equal those from before it. Steps done before the
    // failing one are undone as well.
    QVERIFY_THROWS_EXCEPTION(DzError, StruktonAktualizuj(plik));
    QCOMPARE(zawartosc(plik), przed);

    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db = ws.OpenDatabase(plik);
    QCOMPARE(StruktonWersja(db), std::optional<SchemaWersja>(SchemaWersja{2, minor}));
    // dboso keeps its old field count; in the 2.0 row the change the upgrade made to it is gone.
    QCOMPARE(pola(db, QStringLiteral("dboso")), minor < 2 ? 8 : 9);
    db.Close();
    ws.Close();
}

void TestStrukton::bazaBezStrukturyPakietu()
{
    const QString plik = sciezka(QStringLiteral("obca.mdb"));
    {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        // A library database with a table of its own and no dbprg.
        jet::Database db = ws.CreateDatabase(plik);
        db.Execute(QStringLiteral("CREATE TABLE inna (a Long)"));
        db.Close();
        ws.Close();
    }
    const QByteArray przed = zawartosc(plik);
    try {
        StruktonAktualizuj(plik);
        QFAIL("a database without dbprg was upgraded");
    } catch (const DzError& e) {
        // Refused with StruktonBladNieBazaPakietu, leaving the bytes unchanged.
        QCOMPARE(e.number(), StruktonBladNieBazaPakietu);
    }
    QCOMPARE(zawartosc(plik), przed);

    // Another program's SQLite file: refused before anything is written to it or beside it.
    QTemporaryDir folder;
    const QString obcy = folder.filePath(QStringLiteral("inny.db"));
    // journal_mode=DELETE leaves the file alone in its folder after the commit, so any file found
    // beside it later came from the upgrade attempt.
    sqlite(obcy, "PRAGMA journal_mode=DELETE; CREATE TABLE t (a); INSERT INTO t VALUES (1);");
    const QByteArray obcyPrzed = zawartosc(obcy);
    try {
        StruktonAktualizuj(obcy);
        QFAIL("another program's file was upgraded");
    } catch (const DzError& e) {
        QCOMPARE(e.number(), StruktonBladNieBazaPakietu);
    }
    QCOMPARE(zawartosc(obcy), obcyPrzed);
    // Only the file stays in the folder: the refusal left no journal, log, lock or copy next to
    // it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("inny.db")});
}

void TestStrukton::bazaZHaslem()
{
    const QString plik = sciezka(QStringLiteral("chroniona.mdb"));
    StruktonUtworz(plik, SchemaWersja{2, 1});
    {
        jet::Workspace ws = jet::DBEngine::CreateWorkspace();
        jet::Database db = ws.OpenDatabase(plik, true);
        // The password holds Polish letters; answers below differ from it only in letter case and
        // diacritics.
        db.NewPassword(QString(), QStringLiteral("Pszczółka"));
        db.Close();
        ws.Close();
    }
    QString wyjscie, bledy;
    QTextStream out(&wyjscie), err(&bledy);
    const QStringList arg{QStringLiteral("A|") + plik};

    int pytania = 0;
    // The callback answers with the password stripped of its diacritics and in lower case. The
    // tool asks once and does not retry, then ends with the error code and the status Error.
    QCOMPARE(StruktonUruchom(arg, out, err,
                             [&] {
                                 ++pytania;
                                 return std::optional<QString>(QStringLiteral("pszczolka"));
                             }),
             StruktonKodBlad);
    QCOMPARE(pytania, 1);
    QCOMPARE(status(), QStringLiteral("Error"));
    // The wrong answer does not appear in the error output.
    QVERIFY(!bledy.contains(QStringLiteral("pszczolka")));

    // A cancelled question (an empty optional) also ends with the error code.
    QCOMPARE(StruktonUruchom(arg, out, err, [] { return std::optional<QString>(); }), StruktonKodBlad);

    // With the exact password the upgrade runs: code Ok, status Ok, and the file then opens with
    // that password at the current version.
    QCOMPARE(
        StruktonUruchom(arg, out, err, [] { return std::optional<QString>(QStringLiteral("Pszczółka")); }),
        StruktonKodOk);
    QCOMPARE(status(), QStringLiteral("Ok"));
    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db = ws.OpenDatabase(plik, false, false, QStringLiteral("Pszczółka"));
    QCOMPARE(StruktonWersja(db), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    db.Close();
    ws.Close();
}

// The tool's update judges the logs beside the register first: another program's log is kept aside byte
// for byte under its own name, and the register is read and left as it stands.
void TestStrukton::dziennikInnegoProgramu()
{
    const QString plik = sciezka(QStringLiteral("zdziennikiem.mdb"));
    StruktonUtworz(plik);
    const QString inna = sciezka(QStringLiteral("inna.db"));
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(inna.toUtf8().constData(), &db), SQLITE_OK);
        // This option keeps the -wal after close rather than checkpointing it into the database
        // and removing it, so the other file leaves a log to copy.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const int rc =
            sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; CREATE TABLE notes (id INTEGER PRIMARY KEY, b TEXT);"
                         "INSERT INTO notes (b) VALUES ('notatka');",
                         nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_OK);
    }
    // The other file's log is put beside the register under the register's own -wal name.
    QVERIFY(QFile::copy(inna + QStringLiteral("-wal"), plik + QStringLiteral("-wal")));
    const QByteArray dziennik = zawartosc(plik + QStringLiteral("-wal"));
    const QByteArray przed = zawartosc(plik);
    jet::DBEngine::TakeSetAsideLogs();
    QString wyjscie, bledy;
    QTextStream out(&wyjscie), err(&bledy);
    // The run still ends with the Ok code even though a log had to be set aside.
    QCOMPARE(StruktonUruchom({QStringLiteral("A|") + plik}, out, err, [] { return std::optional<QString>(); }),
             StruktonKodOk);
    // The set-aside copy is named from the register's base name; the pattern must match exactly
    // one file.
    const QStringList obce = QDir(QFileInfo(plik).absolutePath())
                                 .entryList({QStringLiteral("zdziennikiem dziennik obcy *.mdb-wal")}, QDir::Files);
    QCOMPARE(obce.size(), 1);
    const QString kopia = QFileInfo(plik).absoluteDir().filePath(obce.first());
    // The copy matches the log byte for byte.
    QCOMPARE(zawartosc(kopia), dziennik);
    // The update says where the log lies now.
    QVERIFY2(wyjscie.contains(QStringLiteral("nie wymaga aktualizacji")), qPrintable(wyjscie));
    QVERIFY2(wyjscie.contains(
                 QStringLiteral("Obok bazy ") + plik + QStringLiteral(" leżał dziennik zmian (") + plik +
                 QStringLiteral("-wal), o którym nie wiadomo, skąd pochodzi. Bazy nie da się odczytać razem "
                                "z nim, więc zmiany z niego nie zostały przyjęte. Został odłożony "
                                "bez zmian jako: ") +
                 QDir::toNativeSeparators(kopia) + QLatin1Char('.')),
             qPrintable(wyjscie));
    // Afterwards the -wal name is free and the register is unchanged: nothing in the log was taken
    // in.
    QVERIFY(!QFile::exists(plik + QStringLiteral("-wal")));
    QCOMPARE(zawartosc(plik), przed);
}

// A main without a GUI; the moc include builds the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestStrukton)
#include "tst_Strukton.moc"
