/*
 * Tests the user routines against a fresh copy of a template database, made once per run.
 * BaseAdministrator is expected to add or re-enable an AD row when dboso holds no administrator,
 * active or not. BaseLoginSql and BaseUzytkownikOdczyt decide who may log in, and the
 * typed-password check compares against a stored hash. BaseSetUser fills the Uzyt* globals and
 * drives menu commands through fakes. init copies the template per case, connects, resets the
 * globals and collects the procedure names reported through ErrorShow; cleanup disconnects and
 * restores the previous handler. The helpers insert dboso and dbupr rows and read them back.
 */
#include "ErrorShow.h"
#include "FakeMainWindowUser.h"
#include "FakeRegisterServices.h"
#include "ModSysBaza.h"
#include "ModSysHaslo.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "Strukton.h"
#include "jet/dao/DBEngine.h"

#include <QTemporaryDir>
#include <QtTest>

// The built-in administrator, the users the login list offers, and making a user the current user.
class TestModSysUzytkownik : public QObject
{
    Q_OBJECT
private slots:
    // Registry keys and the template schema are set up once; every case then works on its own
    // copy, so rows inserted by one case never reach another.
    void initTestCase();
    void init();
    void cleanup();

    void administratorTworzony();
    void administratorPrzywracany();
    void administratorIstniejacy();
    void administratorHasloZUstawien();
    void listaLogowania();
    void hasloUzytkownika();

    // Supplies one row per kind of user; baseSetUser runs once per row, each time on a database
    // copy named after the data tag.
    void baseSetUser_data();
    void baseSetUser();
    void baseSetUserOkno();
    void baseSetUserReplika();
    void baseSetUserBladOdczytu();

private:
    // haslo defaults to Null, so most users have no password; imie is a jet::Value so that a Null
    // first name can be stored.
    void dodaj(const QString& indoso, const QString& nazwisko, const jet::Value& imie, bool aktywny,
               bool admin, const jet::Value& haslo = jet::Value::null());
    // poziom is a jet::Value so that a Null level can be stored as well as text.
    void prawa(const QString& indoso, const QString& program, const jet::Value& poziom);
    // Login query rows as "first column|second column", in the order the query returns them.
    QStringList lista();
    // Returns a default jet::Value when no row has that Indoso, which administratorIstniejacy
    // checks with isEmpty.
    jet::Value pole(const QString& indoso, const QString& nazwa);

    // Holds the template and every per-case copy; the directory goes away with the test object.
    QTemporaryDir m_dir;
    QString m_wzor;
    // Names of the procedures that reported an error during the current case; an empty list means
    // no error was shown.
    QStringList m_bledy;
    // The handler that was active before init, restored in cleanup so that installed handlers do
    // not pile up.
    ErrorHandler m_poprzedni;
};

void TestModSysUzytkownik::initTestCase()
{
    // Registry keys must exist and be open before any case saves settings through RegSave.
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    m_wzor = m_dir.filePath(QStringLiteral("wzor.mdb"));
    // Builds the empty schema once; copying the file is cheaper than rebuilding it for each case.
    StruktonUtworz(m_wzor);
}

void TestModSysUzytkownik::init()
{
    m_bledy.clear();
    // The handler is installed before connecting, so a failed connect is recorded too.
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    // Every case on a fresh copy of an empty database.
    const QString baza = m_dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentTestFunction()) +
                                        QString::fromLatin1(QTest::currentDataTag()));
    // The name is the function name plus ".mdb", followed by the data tag, for example
    // "baseSetUser.mdb" + "poziom pusty". A file left by an earlier run is removed first, because
    // QFile::copy fails when the target exists.
    QFile::remove(baza);
    QVERIFY(QFile::copy(m_wzor, baza));
    QVERIFY(BaseConnect(baza, QString()));
    // The globals are reset so that a value left by an earlier case cannot make a comparison pass.
    UzytIndoso.clear();
    UzytNazwa.clear();
    UzytAdmin = false;
    UzytIndkom = 0;
    UzytPoziom.clear();
    // Clears the typed password, so hasloUzytkownika starts with nothing typed.
    HasloUzytkownikaUstaw(QString());
}

void TestModSysUzytkownik::cleanup()
{
    // Disconnect happens while this case's handler is still installed, so errors on disconnect are
    // still collected.
    BaseDisconnect();
    ErrorShowSetHandler(m_poprzedni);
}

void TestModSysUzytkownik::dodaj(const QString& indoso, const QString& nazwisko, const jet::Value& imie,
                                 bool aktywny, bool admin, const jet::Value& haslo)
{
    // Parameters are bound by position in the listed column order.
    BazaDatabase.Execute(
        QStringLiteral(
            "INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin, Haslo) VALUES (?, ?, ?, ?, ?, ?)"),
        {indoso, nazwisko, imie, aktywny, admin, haslo});
}

void TestModSysUzytkownik::prawa(const QString& indoso, const QString& program, const jet::Value& poziom)
{
    BazaDatabase.Execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES (?, ?, ?)"),
                         {indoso, program, poziom});
}

QStringList TestModSysUzytkownik::lista()
{
    QStringList wiersze;
    jet::Recordset rs = BazaDatabase.OpenRecordset(BaseLoginSql(), jet::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext())
        wiersze << rs.Fields(0).Value().toString() + QLatin1Char('|') + rs.Fields(1).Value().toString();
    rs.Close();
    return wiersze;
}

jet::Value TestModSysUzytkownik::pole(const QString& indoso, const QString& nazwa)
{
    jet::Recordset rs = BazaDatabase.OpenRecordset(QStringLiteral("SELECT * FROM dboso WHERE Indoso = ?"),
                                                   {indoso}, jet::dbOpenSnapshot);
    if (rs.Eof())
        return jet::Value();
    const jet::Value v = rs.Fields(nazwa).Value();
    rs.Close();
    return v;
}

void TestModSysUzytkownik::administratorTworzony()
{
    // Only a non-administrator exists, so the call has to add AD.
    dodaj(QStringLiteral("JK"), QStringLiteral("Kowalski"), QStringLiteral("Jan"), true, false);
    BaseAdministrator(BazaDatabase);
    QCOMPARE(pole(QStringLiteral("AD"), QStringLiteral("Nazwisko")).toString(),
             QStringLiteral("Administrator"));
    QCOMPARE(pole(QStringLiteral("AD"), QStringLiteral("Imie")).toString(), QStringLiteral("Programu"));
    QVERIFY(pole(QStringLiteral("AD"), QStringLiteral("Aktywny")).toBool());
    QVERIFY(pole(QStringLiteral("AD"), QStringLiteral("Admin")).toBool());
    // The added administrator has no password unless the settings supply one, as
    // administratorHasloZUstawien shows.
    QVERIFY(pole(QStringLiteral("AD"), QStringLiteral("Haslo")).isNull());
    // Once there is an administrator nothing more is added.
    BaseAdministrator(BazaDatabase);
    jet::Recordset rs =
        BazaDatabase.OpenRecordset(QStringLiteral("SELECT Count(*) FROM dboso"), jet::dbOpenSnapshot);
    // Two rows remain, JK and AD: the second call added nothing.
    QCOMPARE(rs.Fields(0).Value().toInt(), 2);
    rs.Close();
}

void TestModSysUzytkownik::administratorPrzywracany()
{
    // AD already exists, but it is inactive, not an administrator and has the password "x".
    dodaj(QStringLiteral("AD"), QStringLiteral("Nowak"), QStringLiteral("Anna"), false, false,
          jet::Value(QStringLiteral("x")));
    BaseAdministrator(BazaDatabase);
    QVERIFY(pole(QStringLiteral("AD"), QStringLiteral("Aktywny")).toBool());
    QVERIFY(pole(QStringLiteral("AD"), QStringLiteral("Admin")).toBool());
    // The row is switched back on as it is: names and password stay.
    QCOMPARE(pole(QStringLiteral("AD"), QStringLiteral("Nazwisko")).toString(), QStringLiteral("Nowak"));
    QCOMPARE(pole(QStringLiteral("AD"), QStringLiteral("Haslo")).toString(), QStringLiteral("x"));
}

void TestModSysUzytkownik::administratorIstniejacy()
{
    // An inactive administrator still counts.
    dodaj(QStringLiteral("JK"), QStringLiteral("Kowalski"), QStringLiteral("Jan"), false, true);
    BaseAdministrator(BazaDatabase);
    // JK is an administrator although inactive, so no AD row appears.
    QVERIFY(pole(QStringLiteral("AD"), QStringLiteral("Indoso")).isEmpty());
}

void TestModSysUzytkownik::administratorHasloZUstawien()
{
    // Non-ASCII letters make the stored form depend on the encoding of the whole text.
    const QString haslo = QStringLiteral("Start ąęłó");
    RegSave(ProgramKey, QStringLiteral("Haslo administratora"), haslo);
    BaseAdministrator(BazaDatabase);
    // The setting is cleared at once, so later cases do not get this password.
    RegSave(ProgramKey, QStringLiteral("Haslo administratora"), QString());
    const QString zapisane = pole(QStringLiteral("AD"), QStringLiteral("Haslo")).toString();
    QVERIFY(!zapisane.isEmpty());
    // The stored value must differ from the plain text, yet HasloSprawdz must still accept it.
    QVERIFY(!zapisane.contains(haslo));
    QVERIFY(HasloSprawdz(haslo, zapisane));
}

void TestModSysUzytkownik::listaLogowania()
{
    dodaj(QStringLiteral("AD"), QStringLiteral("Administrator"), QStringLiteral("Programu"), true, true);
    prawa(QStringLiteral("AD"), QStringLiteral("FK"), jet::Value(QStringLiteral("P")));
    prawa(QStringLiteral("AD"), QStringLiteral("KV"), jet::Value(QStringLiteral("EDW")));
    prawa(QStringLiteral("AD"), QStringLiteral("ZZ"), jet::Value(QStringLiteral("P+W")));
    dodaj(QStringLiteral("JK"), QStringLiteral("Kowalski"), QStringLiteral("Jan"), true, false);
    prawa(QStringLiteral("JK"), QStringLiteral("KV"), jet::Value(QStringLiteral("P+W")));
    dodaj(QStringLiteral("BA"), QStringLiteral("Bąk"), QStringLiteral("Ewa"), true, true);
    dodaj(QStringLiteral("NA"), QStringLiteral("Nowak"), QStringLiteral("Anna"), true, false);
    dodaj(QStringLiteral("NI"), QStringLiteral("Nieaktywny"), QStringLiteral("Piotr"), false, false);
    prawa(QStringLiteral("NI"), QStringLiteral("KV"), jet::Value(QStringLiteral("E+W")));
    dodaj(QStringLiteral("OT"), QStringLiteral("Obcy"), QStringLiteral("Tomasz"), true, false);
    prawa(QStringLiteral("OT"), QStringLiteral("FK"), jet::Value(QStringLiteral("E+W")));

    // Only active users who are administrators or hold a KV rights row are offered. NA has no
    // rights, NI is inactive and OT has FK rights only, so three remain, sorted as AD, BA, JK.
    QCOMPARE(lista(),
             (QStringList{"AD|AD\tAdministrator Programu", "BA|BA\tBąk Ewa", "JK|JK\tKowalski Jan"}));

    UzytkownikLogowania u;
    QVERIFY(BaseUzytkownikOdczyt(BazaDatabase, QStringLiteral("AD"), u));
    // AD has rows for FK, KV and ZZ; the level read is the KV one, "EDW".
    QCOMPARE(u.Poziom, QStringLiteral("EDW"));
    QVERIFY(u.Admin);
    QVERIFY(BaseUzytkownikOdczyt(BazaDatabase, QStringLiteral("BA"), u));
    // An administrator without a KV row still logs in, with an empty level.
    QCOMPARE(u.Poziom, QString());
    QVERIFY(BaseUzytkownikOdczyt(BazaDatabase, QStringLiteral("JK"), u));
    QCOMPARE(u.Nazwisko, QStringLiteral("Kowalski"));
    QCOMPARE(u.Poziom, QStringLiteral("P+W"));
    QVERIFY(!u.Admin);
    // Each of these is refused: no rights, inactive, foreign program only, or no user row at all.
    for (const char* nie : {"NA", "NI", "OT", "XX"})
        QVERIFY2(!BaseUzytkownikOdczyt(BazaDatabase, QString::fromLatin1(nie), u), nie);
}

void TestModSysUzytkownik::hasloUzytkownika()
{
    // Stored form of "Hasło"; the check compares the typed text against it.
    const QString zapisane = HasloKoduj(QStringLiteral("Hasło"));
    QVERIFY(!HasloUzytkownikaZgodne(zapisane)); // nothing typed yet
    HasloUzytkownikaUstaw(QStringLiteral("Hasło"));
    QVERIFY(HasloUzytkownikaZgodne(zapisane));
    // An empty stored value never matches, even with a password typed.
    QVERIFY(!HasloUzytkownikaZgodne(QString()));
    HasloUzytkownikaUstaw(QStringLiteral("hasło"));
    // The comparison is case-sensitive: "hasło" does not match "Hasło".
    QVERIFY(!HasloUzytkownikaZgodne(zapisane));
}

void TestModSysUzytkownik::baseSetUser_data()
{
    QTest::addColumn<QString>("indoso");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("indkom");
    QTest::addColumn<QString>("poziom");
    // nazwa is expected as first name, then surname; indkom comes from dboso.Indkom, and poziom is
    // the KV level that BaseSetUser settles on.
    QTest::addColumn<bool>("bezUprawnien"); // view only whatever his register lists say

    // An administrator with a KV row keeps that row's level, "P+W".
    QTest::newRow("administrator z prawami") << "AD"
                                             << "Programu Administrator" << true << 0 << "P+W" << false;
    QTest::newRow("użytkownik z działem") << "JK"
                                          << "Jan Kowalski" << false << 5 << "EDW" << false;
    // Removed from the program (his rights row deleted): view only, not the administrator's "E+W".
    QTest::newRow("bez wiersza praw") << "NA"
                                      << "Anna Nowak" << false << 0 << "P" << true;
    // An administrator without a KV row gets "E+W" and is not marked as without rights.
    QTest::newRow("administrator bez wiersza praw") << "AB"
                                                    << "Adam Bielski" << true << 0 << "E+W" << false;
    // Inactivity overrides the stored "E+W": the user is view only.
    QTest::newRow("nieaktywny z prawami") << "NI"
                                          << "Iza Nieobecna" << false << 0 << "P" << true;
    // An administrator who is no longer active keeps neither his level nor the administrator commands.
    QTest::newRow("nieaktywny administrator") << "NX"
                                              << "Olga Nieaktywna" << false << 0 << "P" << true;
    // A Null first name leaves a leading space before the surname.
    QTest::newRow("poziom Null") << "NP"
                                 << " Pusty" << false << 0 << "P" << true;
    // A level that is none of the four counts as view only, as Null does.
    QTest::newRow("poziom pusty") << "P0"
                                  << "Ewa Pusta" << false << 0 << "P" << true;
    // The level check is case-sensitive: "p" is not accepted as "P".
    QTest::newRow("poziom małą literą") << "P1"
                                        << "Ewa Mała" << false << 0 << "P" << true;
    QTest::newRow("poziom nieznany") << "P2"
                                     << "Ewa Obca" << false << 0 << "P" << true;
    // Same level as the fallback cases, but a valid row means bezUprawnien stays false.
    QTest::newRow("aktywny z poziomem P") << "PP"
                                          << "Piotr Podgląd" << false << 0 << "P" << false;
    // With no user row, the name falls back to the Indoso itself.
    QTest::newRow("bez wiersza użytkownika") << "ZZ"
                                             << "ZZ" << false << 0 << "P" << true;
}

void TestModSysUzytkownik::baseSetUser()
{
    QFETCH(QString, indoso);
    QFETCH(QString, nazwa);
    QFETCH(bool, admin);
    QFETCH(int, indkom);
    QFETCH(QString, poziom);
    QFETCH(bool, bezUprawnien);

    dodaj(QStringLiteral("AD"), QStringLiteral("Administrator"), QStringLiteral("Programu"), true, true);
    prawa(QStringLiteral("AD"), QStringLiteral("KV"), jet::Value(QStringLiteral("P+W")));
    prawa(QStringLiteral("AD"), QStringLiteral("FK"), jet::Value(QStringLiteral("E+W")));
    dodaj(QStringLiteral("JK"), QStringLiteral("Kowalski"), QStringLiteral("Jan"), true, false);
    // Indkom is set separately because dodaj does not write that column.
    BazaDatabase.Execute(QStringLiteral("UPDATE dboso SET Indkom = 5 WHERE Indoso = 'JK'"));
    prawa(QStringLiteral("JK"), QStringLiteral("KV"), jet::Value(QStringLiteral("EDW")));
    dodaj(QStringLiteral("NA"), QStringLiteral("Nowak"), QStringLiteral("Anna"), true, false);
    dodaj(QStringLiteral("NP"), QStringLiteral("Pusty"), jet::Value::null(), true, false);
    prawa(QStringLiteral("NP"), QStringLiteral("KV"), jet::Value::null());
    dodaj(QStringLiteral("AB"), QStringLiteral("Bielski"), QStringLiteral("Adam"), true, true);
    dodaj(QStringLiteral("NI"), QStringLiteral("Nieobecna"), QStringLiteral("Iza"), false, false);
    prawa(QStringLiteral("NI"), QStringLiteral("KV"), jet::Value(QStringLiteral("E+W")));
    dodaj(QStringLiteral("NX"), QStringLiteral("Nieaktywna"), QStringLiteral("Olga"), false, true);
    // Each entry is Indoso, surname and a KV level that is empty, lower-case or unknown.
    const char* nieznane[][3] = {{"P0", "Pusta", ""}, {"P1", "Mała", "p"}, {"P2", "Obca", "X"}};
    for (const auto& n : nieznane) {
        // fromUtf8 is needed because "Mała" is not Latin-1-only text in the source encoding.
        dodaj(QString::fromLatin1(n[0]), QString::fromUtf8(n[1]), QStringLiteral("Ewa"), true, false);
        prawa(QString::fromLatin1(n[0]), QStringLiteral("KV"), jet::Value(QString::fromLatin1(n[2])));
    }
    dodaj(QStringLiteral("PP"), QStringLiteral("Podgląd"), QStringLiteral("Piotr"), true, false);
    prawa(QStringLiteral("PP"), QStringLiteral("KV"), jet::Value(QStringLiteral("P")));

    // The previous user's values never carry over.
    UzytNazwa = QStringLiteral("Poprzedni");
    UzytAdmin = true;
    UzytIndkom = 9;
    UzytPoziom = QStringLiteral("E+W");
    // Set to the opposite of the expected value, so the comparison passes only if BaseSetUser
    // writes it.
    UzytBezUprawnien = !bezUprawnien;
    BaseSetUser(BazaDatabase, indoso);
    QCOMPARE(UzytIndoso, indoso);
    QCOMPARE(UzytNazwa, nazwa);
    QCOMPARE(UzytAdmin, admin);
    QCOMPARE(UzytIndkom, indkom);
    QCOMPARE(UzytPoziom, poziom);
    QCOMPARE(UzytBezUprawnien, bezUprawnien);
    // Missing user and rights rows are ordinary outcomes, not reported errors.
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysUzytkownik::baseSetUserOkno()
{
    // The fakes record the status text, command states, print calls and register refresh calls
    // that BaseSetUser makes.
    FakeMainWindowUser okno;
    FakeRegisterServices rejestry;
    dodaj(QStringLiteral("AD"), QStringLiteral("Administrator"), QStringLiteral("Programu"), true, true);
    dodaj(QStringLiteral("JK"), QStringLiteral("Kowalski"), QStringLiteral("Jan"), true, false);
    prawa(QStringLiteral("JK"), QStringLiteral("KV"), jet::Value(QStringLiteral("P")));
    // Commands expected to be enabled only for an administrator.
    const QStringList admin{"mnuBazaZab",    "mnuNarzArchiw",  "mnuNarzDefrag",
                            "mnuNarzNapraw", "mnuNarzOdtworz", "mnuNarzZapisz",
                            "mnuBazaUzyt",   "mnuBazaLista",   "mnuNarzImport"};
    // Record commands, enabled only when the user may edit and the database is writable.
    const QStringList rekord{"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun"};

    BaseSetUser(BazaDatabase, QStringLiteral("AD"));
    // The status text is "first name surname" with a trailing space.
    QCOMPARE(okno.status, QStringLiteral("Programu Administrator "));
    for (const QString& k : admin + rekord)
        QVERIFY2(okno.commands.value(k, false), qPrintable(k));
    QVERIFY(okno.commands.value(QStringLiteral("mnuRaport"), false));
    QVERIFY(okno.prints.isEmpty());
    // Each BaseSetUser refreshes the registers in this order.
    QCOMPARE(rejestry.calls, (QStringList{"RejestrLista", "RejestrWczytaj", "MenuUprawnienia"}));

    // A viewer without print right: nothing to administer, edit or print.
    rejestry.calls.clear();
    BaseSetUser(BazaDatabase, QStringLiteral("JK"));
    QCOMPARE(okno.status, QStringLiteral("Jan Kowalski "));
    for (const QString& k : admin + rekord + QStringList{"mnuRaport"})
        QVERIFY2(!okno.commands.value(k, true), qPrintable(k));
    // A single print call with false: level "P" gives no print right.
    QCOMPARE(okno.prints, QList<bool>{false});
    QCOMPARE(rejestry.calls, (QStringList{"RejestrLista", "RejestrWczytaj", "MenuUprawnienia"}));

    // An archival (read-only) database: no record commands even for an administrator.
    okno.tylkoOdczyt = true;
    // Read-only turns off the record commands, while administrator commands such as mnuBazaUzyt
    // stay on.
    BaseSetUser(BazaDatabase, QStringLiteral("AD"));
    for (const QString& k : rekord)
        QVERIFY2(!okno.commands.value(k, true), qPrintable(k));
    QVERIFY(okno.commands.value(QStringLiteral("mnuBazaUzyt"), false));
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysUzytkownik::baseSetUserReplika()
{
    FakeMainWindowUser okno;
    // With this database text, the test expects database administration commands to be off for the
    // administrator while record commands stay on.
    okno.bazaTekst = QStringLiteral("Replika Firma");
    dodaj(QStringLiteral("AD"), QStringLiteral("Administrator"), QStringLiteral("Programu"), true, true);
    BaseSetUser(BazaDatabase, QStringLiteral("AD"));
    QVERIFY(UzytAdmin);
    QVERIFY(!okno.commands.value(QStringLiteral("mnuBazaZab"), true));
    QVERIFY(!okno.commands.value(QStringLiteral("mnuBazaUzyt"), true));
    QVERIFY(okno.commands.value(QStringLiteral("mnuRSNowy"), false));
}

void TestModSysUzytkownik::baseSetUserBladOdczytu()
{
    FakeMainWindowUser okno;
    dodaj(QStringLiteral("AD"), QStringLiteral("Administrator"), QStringLiteral("Programu"), true, true);
    BaseSetUser(BazaDatabase, QStringLiteral("AD"));
    QVERIFY(UzytAdmin);

    // The user's row cannot be read: he is left without any right.
    jet::Database zamknieta = BazaDatabase;
    // Reads through the closed handle fail. BaseSetUser is then expected to report under its own
    // name, keep the Indoso and leave the user view only.
    zamknieta.Close();
    BaseSetUser(zamknieta, QStringLiteral("AD"));
    QVERIFY(m_bledy.contains(QStringLiteral("BaseSetUser")));
    QCOMPARE(UzytIndoso, QStringLiteral("AD"));
    QVERIFY(!UzytAdmin);
    QCOMPARE(UzytPoziom, QStringLiteral("P"));
    QVERIFY(!okno.commands.value(QStringLiteral("mnuBazaUzyt"), true));
    QVERIFY(!okno.commands.value(QStringLiteral("mnuRSNowy"), true));
}

// QTEST_MAIN supplies main() and runs every private slot, with init and cleanup around each case.
QTEST_MAIN(TestModSysUzytkownik)
#include "tst_ModSysUzytkownik.moc"
