#include "BazyFixture.h"
#include "ErrorShow.h"
#include "FakeDesktop.h"
#include "FakeMainWindow.h"
#include "ModSysBaza.h"
#include "ModSysBazaSprawdz.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "ModSysUzytkownik.h"
#include "MousePointer.h"
#include "StruktonWspolne.h"
#include "TestFileSystem.h"
#include "jet/dao/DBEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

// Testing a database file and upgrading its structure with the creator tool (the real one, built next to
// the program, and small scripts standing in for it).
class TestModSysBazaSprawdz : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sciezkaOdrzucana_data();
    void sciezkaOdrzucana();
    void wersja_data();
    void wersja();
    void hasloPonawiane();
    void hasloAnulowane();
    void bezTabelPakietu();
    void bezStrukturyProgramu_data();
    void bezStrukturyProgramu();
    void tylkoOdczyt();
    void otwartaWylacznie();
    void odrzuconaBezZmian_data();
    void odrzuconaBezZmian();
    void dziennikiObok_data();
    void dziennikiObok();

    void aktualizacjaUdana();
    void aktualizacjaNieudanaZostawiaPlik();
    void narzedzieBrak();
    void narzedzieArgumentyIStanZPoprzedniegoRazu();
    void narzedzieZawieszonePrzerwane();

private:
    // A stand-in creator tool (a shell script) in folder, found through FolderPakiet.
    QString narzedzieZastepcze(const QTemporaryDir& folder, const QByteArray& skrypt);
    QString sciezka(const QString& nazwa) const { return m_dir->filePath(nazwa); }
    QStringList teksty() const;
    // BaseCheck as the start-up calls it, with the out values.
    bool sprawdz(const QString& plik, bool zamknij = true, bool komunikat = true, bool wymus = true);

    std::unique_ptr<QTemporaryDir> m_dir; // fresh for every case
    FakeMainWindow* m_okno = nullptr;
    FakeDesktop* m_desktop = nullptr;
    QStringList m_bledy;
    ErrorHandler m_poprzedni;
    QString m_haslo;
    bool m_tylkoOdczyt = false;
    QString m_uzytkownik;
};

void TestModSysBazaSprawdz::initTestCase()
{
    RegPakietKeyCreate();
    RegPakietKeyOpen();
}

void TestModSysBazaSprawdz::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_okno = new FakeMainWindow;
    m_desktop = new FakeDesktop;
    m_bledy.clear();
    m_poprzedni = ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_bledy << proc; });
    // The remembered user: the built-in administrator logs in without a dialog.
    RegSave(ProgramKey, QStringLiteral("Uzytkownik"), QStringLiteral("AD"));
    FolderPakiet = QStringLiteral(DZ_STRUKTON_DIR);
    // The running program: what checking another file must leave alone.
    UzytIndoso = QStringLiteral("XX");
    BazaHaslo = QStringLiteral("haslo otwartej");
    m_haslo = QStringLiteral("?");
    m_tylkoOdczyt = false;
    m_uzytkownik.clear();
}

void TestModSysBazaSprawdz::cleanup()
{
    QCOMPARE(UzytIndoso, QStringLiteral("XX"));
    QCOMPARE(BazaHaslo, QStringLiteral("haslo otwartej"));
    QVERIFY(!MousePointerIsBusy());
    ErrorShowSetHandler(m_poprzedni);
    delete m_desktop;
    delete m_okno;
}

QStringList TestModSysBazaSprawdz::teksty() const
{
    QStringList t;
    for (const auto& m : m_desktop->msgBoxes)
        t << m.text;
    return t;
}

bool TestModSysBazaSprawdz::sprawdz(const QString& plik, bool zamknij, bool komunikat, bool wymus)
{
    return BaseCheck(plik, m_haslo, m_tylkoOdczyt, m_uzytkownik, zamknij, komunikat, wymus);
}

void TestModSysBazaSprawdz::sciezkaOdrzucana_data()
{
    QTest::addColumn<QString>("plik");
    QTest::addColumn<bool>("wynik");
    QTest::newRow("tekst") << QStringLiteral("Baza.txt") << false;
    QTest::newRow("wzorzec") << QStringLiteral("*.mdb") << false;
    QTest::newRow("wzorzec wielkimi") << QStringLiteral("*.MDB") << false;
    QTest::newRow("rozszerzenie wielkimi") << QStringLiteral("DUZA.MDB") << true;
}

// Only .mdb files are tested, whatever the letter case of the extension; others are refused silently.
void TestModSysBazaSprawdz::sciezkaOdrzucana()
{
    QFETCH(QString, plik);
    QFETCH(bool, wynik);
    const QString p = plik.startsWith(QLatin1Char('*')) ? plik : sciezka(plik);
    if (wynik)
        BazaUtworz(p);
    QCOMPARE(sprawdz(p), wynik);
    QVERIFY(m_desktop->msgBoxes.isEmpty());
    QVERIFY(m_bledy.isEmpty());
    if (wynik)
        QCOMPARE(m_uzytkownik, QStringLiteral("AD"));
}

void TestModSysBazaSprawdz::wersja_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("pytanie");
    QTest::newRow("2.3 starsza") << 2 << 3 << true;
    QTest::newRow("1.9 starsza") << 1 << 9 << true;
    QTest::newRow("2.4 programu") << 2 << 4 << false;
    QTest::newRow("2.5 nowsza") << 2 << 5 << false;
    QTest::newRow("3.0 nowsza") << 3 << 0 << false;
}

// An older structure is offered the upgrade (declined here: the file is refused and nobody logs in);
// the program's and newer ones pass as they are.
void TestModSysBazaSprawdz::wersja()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, pytanie);
    const QString p = BazaUtworz(sciezka(QStringLiteral("Wersja %1.%2.mdb").arg(major).arg(minor)));
    BazaWersjaUstaw(p, {major, minor});
    m_desktop->msgAnswers = {MsgAnswer::No};

    QCOMPARE(sprawdz(p), !pytanie);
    if (pytanie) {
        QCOMPARE(m_desktop->msgBoxes.size(), 1);
        const auto& m = m_desktop->msgBoxes.first();
        QCOMPARE(m.text,
                 QStringLiteral("Baza: Wersja %1.%2.mdb posiada strukturę danych w wersji: %1.%2. Wymagana "
                                "jest struktura bazy w wersji: 2.4. Aktualizacja struktury może trwać od "
                                "kilku sekund do kilkunastu minut. Nie należy jej przerywać. Chcesz "
                                "aktualizować strukturę bazy teraz?")
                     .arg(major)
                     .arg(minor));
        QCOMPARE(m.style, Msg::YesNo | Msg::Exclamation);
        QCOMPARE(m.title, QStringLiteral("Błąd weryfikacji struktury bazy"));
        QVERIFY(m_uzytkownik.isEmpty());
        QCOMPARE(BazaWersja(p)->Minor, minor);
    } else {
        QVERIFY(m_desktop->msgBoxes.isEmpty());
        QCOMPARE(m_uzytkownik, QStringLiteral("AD"));
        QCOMPARE(m_haslo, QString());
        QCOMPARE(m_tylkoOdczyt, false);
    }
    QVERIFY(m_bledy.isEmpty());
}

// A wrong password brings the prompt back; the right one opens the file and comes back to the caller.
void TestModSysBazaSprawdz::hasloPonawiane()
{
    const QString p =
        BazaUtworz(sciezka(QStringLiteral("Tajna.mdb")), SchemaWersjaProgramu, QStringLiteral("tajne"));
    HasloSkrypt skrypt;
    skrypt.odpowiedzi = {QStringLiteral("złe"), QStringLiteral("tajne")};

    QVERIFY(sprawdz(p));
    QCOMPARE(skrypt.opisy, QStringList({QStringLiteral("Tajna"), QStringLiteral("Tajna")}));
    QVERIFY(skrypt.nieoczekiwane.isEmpty());
    QCOMPARE(m_haslo, QStringLiteral("tajne"));
    QCOMPARE(m_uzytkownik, QStringLiteral("AD"));
    QVERIFY(m_desktop->msgBoxes.isEmpty());
}

void TestModSysBazaSprawdz::hasloAnulowane()
{
    const QString p =
        BazaUtworz(sciezka(QStringLiteral("Tajna.mdb")), SchemaWersjaProgramu, QStringLiteral("tajne"));
    HasloSkrypt skrypt;
    skrypt.odpowiedzi = {QStringLiteral("złe"), std::nullopt};

    QVERIFY(!sprawdz(p));
    QCOMPARE(skrypt.opisy.size(), 2);
    QCOMPARE(m_haslo, QString());
    QVERIFY(m_uzytkownik.isEmpty());
    QVERIFY(m_desktop->msgBoxes.isEmpty());
    QVERIFY(m_bledy.isEmpty());
}

void TestModSysBazaSprawdz::bezTabelPakietu()
{
    const QString p = sciezka(QStringLiteral("Obca.mdb"));
    jet::DBEngine::CreateDatabase(p).Close();

    QVERIFY(!sprawdz(p));
    QCOMPARE(teksty(),
             QStringList(QStringLiteral("Baza: ") + p +
                         QStringLiteral(" nie posiada struktury danych dla programu: Deruroraz. Baza nie "
                                        "może zostać otwarta. Program może otworzyć tylko bazy "
                                        "utworzone przez program Strukton bazy.")));
    QCOMPARE(m_desktop->msgBoxes.first().title, QStringLiteral("Błąd otwarcia bazy"));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::OK | Msg::Exclamation);
}

void TestModSysBazaSprawdz::bezStrukturyProgramu_data()
{
    QTest::addColumn<bool>("komunikat");
    QTest::addColumn<bool>("wymus");
    QTest::addColumn<bool>("wynik");
    QTest::newRow("otwieranie") << true << true << false;
    QTest::newRow("start") << false << true << false;
    QTest::newRow("lista baz") << false << false << true;
}

// A suite database without this program's row: refused where the structure is enforced, with the
// message only where it is wanted; the known-databases dialog takes it and logs the user in.
void TestModSysBazaSprawdz::bezStrukturyProgramu()
{
    QFETCH(bool, komunikat);
    QFETCH(bool, wymus);
    QFETCH(bool, wynik);
    const QString p = BazaUtworz(sciezka(QStringLiteral("Kadry.mdb")));
    {
        jet::Database db = jet::DBEngine::OpenDatabase(p);
        db.Execute(QStringLiteral("DELETE FROM dbprg WHERE Indprg = 'KV'"));
        db.Close();
    }

    QCOMPARE(sprawdz(p, !wymus, komunikat, wymus), wynik);
    QCOMPARE(m_desktop->msgBoxes.size(), komunikat ? 1 : 0);
    if (komunikat)
        QVERIFY(m_desktop->msgBoxes.first().text.contains(QStringLiteral(
            " nie posiada struktury danych programu: Deruroraz. Baza nie może zostać otwarta. "
            "Jeżeli chcesz dodać bazę do podręcznej listy baz użyj polecenia Podręczna lista baz "
            "z menu Baza.")));
    QCOMPARE(m_uzytkownik, wynik ? QStringLiteral("AD") : QString());
}

void TestModSysBazaSprawdz::tylkoOdczyt()
{
    const QString p = BazaUtworz(sciezka(QStringLiteral("Archiwum.mdb")));
    {
        jet::Database db = jet::DBEngine::OpenDatabase(p);
        QVERIFY(BaseParSave(db, QStringLiteral("BaseReadOnly"), QStringLiteral("1")));
        db.Close();
    }
    QVERIFY(sprawdz(p));
    QVERIFY(m_tylkoOdczyt);
}

void TestModSysBazaSprawdz::otwartaWylacznie()
{
    const QString p = BazaUtworz(sciezka(QStringLiteral("Zajeta.mdb")));
    jet::Database inna = jet::DBEngine::OpenDatabase(p, true);

    QVERIFY(!sprawdz(p));
    QCOMPARE(teksty(),
             QStringList(QStringLiteral(
                 "Baza: Zajeta.mdb została otwarta w trybie wyłączności przez innego użytkownika. W tej "
                 "sesji baza nie zostanie dołączona do listy podręcznej. Możesz otworzyć bazę później "
                 "wybierając z menu Baza polecenie Otwórz.")));
    inna.Close();
}

void TestModSysBazaSprawdz::odrzuconaBezZmian_data()
{
    QTest::addColumn<QString>("rodzaj");
    for (const char* r :
         {"obca", "obca w trybie wal", "pusta", "losowe bajty", "ucięta", "format schematu 5",
          "nieznany porządek sortowania", "nieznana funkcja", "złe hasło", "obca z dziennikiem wal",
          "obca z dziennikiem wal bez pliku shm", "obca z przerwaną transakcją", "obca tylko do odczytu",
          "obca z blokadą innego programu", "obca na pełnym dysku"})
        QTest::newRow(r) << QString::fromUtf8(r);
}

namespace {

// Every file of a folder with its bytes.
QMap<QString, QByteArray> pliki(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(dir.filePath(n));
        out.insert(n, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return out;
}

void wykonaj(sqlite3* db, const char* sql)
{
    char* blad = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &blad) != SQLITE_OK)
        QFAIL(blad);
}

// Another program's database; with "wal" in the kind in write-ahead log mode, with "dziennikiem" left
// with its log (the program ended without writing it into the file), "bez pliku shm" without the log's
// shared memory; "przerwaną" leaves a transaction of it half written (the file changed and its rollback
// journal beside it).
void obcaBaza(const QString& p, const QString& rodzaj)
{
    const bool przerwana = rodzaj.contains(QStringLiteral("przerwaną"));
    QTemporaryDir inny;
    const QString plik = przerwana ? inny.filePath(QStringLiteral("obca.db")) : p;
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(plik).constData(), &db), SQLITE_OK);
    if (rodzaj.contains(QLatin1String("wal")))
        wykonaj(db, "PRAGMA journal_mode=WAL");
    wykonaj(db, "CREATE TABLE notatki (id INTEGER PRIMARY KEY, tekst TEXT);"
                "INSERT INTO notatki (tekst) VALUES ('zakupy'), ('urlop');");
    if (rodzaj.contains(QLatin1String("dziennikiem"))) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        wykonaj(db, "INSERT INTO notatki (tekst) VALUES ('w dzienniku')");
    }
    if (przerwana) {
        wykonaj(db, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                    "INSERT INTO notatki (tekst) SELECT printf('%0200d', x) FROM c;"
                    "PRAGMA cache_size = 2; BEGIN; UPDATE notatki SET tekst = 'zmiana' || tekst;");
        // The program stops here: its file and its journal as they are now.
        QVERIFY(QFile::copy(plik, p));
        QVERIFY(QFile::copy(plik + QStringLiteral("-journal"), p + QStringLiteral("-journal")));
        wykonaj(db, "ROLLBACK");
    }
    sqlite3_close(db);
    if (rodzaj.contains(QLatin1String("dziennikiem")))
        QVERIFY(QFile::exists(p + QStringLiteral("-wal")));
    if (rodzaj.contains(QLatin1String("bez pliku shm")))
        QVERIFY(QFile::remove(p + QStringLiteral("-shm")));
    if (rodzaj.contains(QStringLiteral("blokadą"))) {
        QFile f(p + QStringLiteral(".lck"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("blokada innego programu");
    }
    if (przerwana) {
        QVERIFY(QFile::exists(p + QStringLiteral("-journal")));
        QVERIFY(QFileInfo(p + QStringLiteral("-journal")).size() > 0);
    }
}

} // namespace

// A file that is refused (another program's database, no database at all, a damaged one, a password
// not given) stays byte for byte, and nothing of ours is left beside it.
void TestModSysBazaSprawdz::odrzuconaBezZmian()
{
    QFETCH(QString, rodzaj);
    const QString p = sciezka(QStringLiteral("Cudza.mdb"));
    if (rodzaj.startsWith(QLatin1String("obca"))) {
        obcaBaza(p, rodzaj == QLatin1String("obca tylko do odczytu") ? QStringLiteral("wal") : rodzaj);
        if (QTest::currentTestFailed())
            return;
    } else if (rodzaj == QStringLiteral("ucięta") || rodzaj == QStringLiteral("złe hasło")) {
        BazaUtworz(p, SchemaWersjaProgramu,
                   rodzaj == QStringLiteral("złe hasło") ? QStringLiteral("tajne") : QString());
        if (rodzaj == QStringLiteral("ucięta"))
            QVERIFY(QFile::resize(p, QFileInfo(p).size() / 3));
    } else if (rodzaj.startsWith(QLatin1String("format")) || rodzaj.startsWith(QLatin1String("nieznan"))) {
        // Words SQLite refuses or cannot resolve, every page sound: a header field that says nothing of
        // the pages, a collation or function name in the item table's text.
        BazaUtworz(p);
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        const qsizetype tabela = b.indexOf("CREATE TABLE \"kvkar\"");
        QVERIFY(tabela > 0);
        const auto zamien = [&](const QByteArray& bylo, const QByteArray& bedzie) {
            const qsizetype at = b.indexOf(bylo, tabela);
            QVERIFY(at > 0);
            b.replace(at, bylo.size(), bedzie);
        };
        if (rodzaj == QStringLiteral("format schematu 5"))
            b[47] = char(5);
        else if (rodzaj == QStringLiteral("nieznany porządek sortowania"))
            zamien("COLLATE JETPL", "COLLATE JETQL");
        else
            zamien("CHECK (length(", "CHECK (lenhth(");
        f.seek(0);
        f.write(b);
    } else {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (rodzaj == QLatin1String("losowe bajty"))
            for (int i = 0; i < 4096; ++i)
                f.putChar(char(QRandomGenerator::global()->bounded(256)));
    }
    const QMap<QString, QByteArray> przed = pliki(m_dir->path());
    HasloSkrypt skrypt;
    skrypt.odpowiedzi = {std::nullopt};
    // A damaged file of this program is offered its repair: declined, it stays as it was.
    const bool uszkodzona = rodzaj == QStringLiteral("ucięta") ||
                            rodzaj.startsWith(QLatin1String("format")) ||
                            rodzaj.startsWith(QLatin1String("nieznan"));
    if (uszkodzona)
        m_desktop->msgAnswers = {MsgAnswer::No};

    // A file of another user that this one may only read. Tests run as root, for whom 0444 does not
    // keep writes off: the check then runs as an unprivileged user in a folder everyone may write to.
    // A full disk: the lock file made beside it cannot get its mark.
    bool wynik = true;
    const auto sprawdzenie = [&] { wynik = sprawdz(p); };
    if (rodzaj == QLatin1String("obca tylko do odczytu")) {
        QVERIFY(QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        RunAsAnotherUser(m_dir->path(), sprawdzenie);
    } else if (rodzaj == QStringLiteral("obca na pełnym dysku")) {
        RunOnFullDisk(sprawdzenie);
    } else {
        sprawdzenie();
    }
    QVERIFY(!wynik);
    if (uszkodzona) {
        QCOMPARE(m_desktop->msgBoxes.size(), 1);
        QVERIFY(m_desktop->msgBoxes.first().text.contains(QStringLiteral(" jest uszkodzona ")));
        QCOMPARE(BazaUszkodzona(), p);
        BazaUszkodzonaUstaw(QString());
    }
    // The file keeps its bytes, its log and its journal; nothing is added beside it.
    QCOMPARE(pliki(m_dir->path()).keys(), przed.keys());
    QVERIFY(pliki(m_dir->path()) == przed);
}

// The user agrees: the real creator tool brings the structure up to the program's, and the file passes.
// The password of a protected file reaches the tool.
void TestModSysBazaSprawdz::aktualizacjaUdana()
{
    const QString p = BazaUtworz(sciezka(QStringLiteral("Stara.mdb")), {2, 2}, QStringLiteral("tajne"));
    HasloSkrypt skrypt;
    skrypt.odpowiedzi = {QStringLiteral("tajne")};
    m_desktop->msgAnswers = {MsgAnswer::Yes};

    QVERIFY(sprawdz(p));
    QCOMPARE(m_desktop->msgBoxes.size(), 1);
    QCOMPARE(BazaWersja(p, QStringLiteral("tajne")), std::optional<SchemaWersja>(SchemaWersjaProgramu));
    QCOMPARE(RegRead(StruktonStatusKlucz(), StruktonStatusWartosc(), QString()), QStringLiteral("Ok"));
    QCOMPARE(m_haslo, QStringLiteral("tajne"));
    QCOMPARE(m_uzytkownik, QStringLiteral("AD"));
    QCOMPARE(m_okno->StatusPanelText(1), QString());
    QVERIFY(m_bledy.isEmpty());
}

// Another user holds the file: the tool reports "Error", the user is told, the file is refused and its
// content stays as it was.
void TestModSysBazaSprawdz::aktualizacjaNieudanaZostawiaPlik()
{
    const QString p = BazaUtworz(sciezka(QStringLiteral("Stara.mdb")), {2, 2});
    jet::Database inny = jet::DBEngine::OpenDatabase(p);
    QFile f(p);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray przed = f.readAll();
    f.close();
    m_desktop->msgAnswers = {MsgAnswer::Yes};

    QVERIFY(!sprawdz(p));
    QCOMPARE(teksty().size(), 2);
    QCOMPARE(teksty().at(1),
             QStringLiteral("Aktualizacja bazy: Stara.mdb nie powiodła się. Aby sprawdzić przyczynę "
                            "błędu uruchom program Strukton bazy, wybierz opcję: Aktualizuj, napraw "
                            "bazę."));
    QCOMPARE(m_desktop->msgBoxes.at(1).style, Msg::OK | Msg::Critical);
    QCOMPARE(RegRead(StruktonStatusKlucz(), StruktonStatusWartosc(), QString()), QStringLiteral("Error"));
    QVERIFY(m_uzytkownik.isEmpty());
    inny.Close();

    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), przed);
    QCOMPARE(BazaWersja(p)->Minor, 2);
}

void TestModSysBazaSprawdz::narzedzieBrak()
{
    QTemporaryDir pusty;
    FolderPakiet = pusty.path();
    QVERIFY(StruktonZnajdz().isEmpty());

    QVERIFY(!BaseStructUpdate(sciezka(QStringLiteral("Stara.mdb")), QStringLiteral("Stara.mdb")));
    QCOMPARE(teksty(),
             QStringList(QStringLiteral("Nie można zlokalizować programu Strukton bazy (Strukton.exe). "
                                        "Plik ten powinien znajdować się w katalogu programów pakietu "
                                        "Dembrix: ") +
                         pusty.path()));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::OK | Msg::Information);
}

// A stand-in tool that records what it was given and ends with code 0 without reporting: the "Ok" left
// by an earlier run does not count, the path is one argument and the password comes on standard input.
QString TestModSysBazaSprawdz::narzedzieZastepcze(const QTemporaryDir& folder, const QByteArray& skrypt)
{
    const QString narzedzie = folder.filePath(StruktonPlikNazwa());
    QFile f(narzedzie);
    if (!f.open(QIODevice::WriteOnly) || f.write(skrypt) != skrypt.size())
        return QString();
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FolderPakiet = folder.path();
    return narzedzie;
}

void TestModSysBazaSprawdz::narzedzieArgumentyIStanZPoprzedniegoRazu()
{
    QTemporaryDir folder;
    const QString narzedzie =
        narzedzieZastepcze(folder, "#!/bin/sh\n"
                                   "sleep 0.5\n"
                                   "printf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/argumenty\"\n"
                                   "cat > \"$(dirname \"$0\")/wejscie\"\n"
                                   "exit 0\n");
    QCOMPARE(StruktonZnajdz(), narzedzie);
    RegSave(StruktonStatusKlucz(), StruktonStatusWartosc(), QStringLiteral("Ok"));
    const QString p = sciezka(QStringLiteral("Baza z odstępem.mdb"));

    // While the tool runs the window goes on: a timer still fires and sees the busy pointer and the text.
    QStringList widziane;
    QTimer zegar;
    connect(&zegar, &QTimer::timeout, this, [&] {
        widziane << (MousePointerIsBusy() ? QStringLiteral("zajety|") : QStringLiteral("|")) +
                        m_okno->StatusPanelText(1);
    });
    zegar.start(50);

    QVERIFY(!BaseStructUpdate(p, QStringLiteral("Baza z odstępem.mdb"), QStringLiteral("tajne")));
    zegar.stop();
    QVERIFY(widziane.size() >= 3);
    QCOMPARE(widziane.first(),
             QStringLiteral("zajety|Aktualizacja struktury bazy: Baza z odstępem.mdb... (proszę "
                            "nie przerywać działania programu)"));
    QCOMPARE(RegRead(StruktonStatusKlucz(), StruktonStatusWartosc(), QString()), QStringLiteral("?"));
    QCOMPARE(teksty().size(), 1);
    QVERIFY(teksty().first().startsWith(
        QStringLiteral("Aktualizacja bazy: Baza z odstępem.mdb nie powiodła się.")));

    QFile argumenty(folder.filePath(QStringLiteral("argumenty")));
    QVERIFY(argumenty.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(argumenty.readAll()), QStringLiteral("1\nA|") + p + QLatin1Char('\n'));
    QFile wejscie(folder.filePath(QStringLiteral("wejscie")));
    QVERIFY(wejscie.open(QIODevice::ReadOnly));
    QCOMPARE(wejscie.readAll(), QByteArray("tajne\n"));
    QCOMPARE(m_okno->StatusPanelText(1), QString());
}

// A tool that hangs: the user presses "Przerwij" and confirms; the tool ends at once, the file stays as
// it was and is refused, and nobody logs in.
void TestModSysBazaSprawdz::narzedzieZawieszonePrzerwane()
{
    QTemporaryDir folder;
    QVERIFY(!narzedzieZastepcze(folder, "#!/bin/sh\nexec sleep 60\n").isEmpty());
    const QString p = BazaUtworz(sciezka(QStringLiteral("Stara.mdb")), {2, 2});
    QFile f(p);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray przed = f.readAll();
    f.close();
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
    m_desktop->stopAfterMs = 200;

    QElapsedTimer zegar;
    zegar.start();
    QVERIFY(!sprawdz(p));
    QVERIFY(zegar.elapsed() < 20000);
    QCOMPARE(m_desktop->programResults.size(), 1);
    QCOMPARE(int(m_desktop->programResults.first().end), int(ProgramEnd::Stopped));
    QCOMPARE(m_desktop->programRuns.first().waitText,
             QStringLiteral("Aktualizacja struktury bazy: Stara.mdb... (proszę nie przerywać działania "
                            "programu)"));
    QCOMPARE(
        teksty().mid(1),
        (QStringList{QStringLiteral("Przerwać aktualizację struktury bazy: Stara.mdb? Baza pozostanie bez "
                                    "zmian i nie zostanie otwarta."),
                     QStringLiteral("Aktualizacja struktury bazy: Stara.mdb została przerwana. Baza "
                                    "pozostała bez zmian.")}));
    QVERIFY(m_uzytkownik.isEmpty());
    QVERIFY(m_bledy.isEmpty());
    QCOMPARE(m_okno->StatusPanelText(1), QString());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), przed);
    QCOMPARE(BazaWersja(p)->Minor, 2);
}

// The logs found beside a register of the program: another program's log, which the register cannot be
// read with, is kept aside and named, the register opens as it stands; a copy's hot journal or -wal (logs
// of unknown origin) are never applied on their soundness: the user is asked once, shown both readings
// checked and what the log changes, the whole reading's answer the default ("Tak" for the hot journal
// whose register is half written, "Nie" for the -wal); "Tak" applies it and the message says the user
// took it, "Nie" keeps it aside and says so.
void TestModSysBazaSprawdz::dziennikiObok_data()
{
    QTest::addColumn<bool>("obcy");
    QTest::addColumn<QString>("kopii"); // the copy's log: "-journal" hot, "-wal"
    QTest::addColumn<bool>("tak");      // the user's answer
    QTest::newRow("-wal innego programu") << true << QString() << false;
    QTest::newRow("gorący -journal kopii, Tak") << false << QStringLiteral("-journal") << true;
    QTest::newRow("-wal kopii, Tak") << false << QStringLiteral("-wal") << true;
    QTest::newRow("-wal kopii, Nie") << false << QStringLiteral("-wal") << false;
}

void TestModSysBazaSprawdz::dziennikiObok()
{
    QFETCH(bool, obcy);
    QFETCH(QString, kopii);
    QFETCH(bool, tak);
    const auto TestFileBytes = [](const QString& plik) {
        QFile f(plik);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString p = sciezka(QStringLiteral("Firma.mdb"));
    const QString suffix = obcy ? QStringLiteral("-wal") : kopii;
    if (obcy) {
        BazaUtworz(p);
        const QString inna = sciezka(QStringLiteral("inna.db"));
        obcaBaza(inna, QStringLiteral("wal z dziennikiem"));
        QVERIFY(QFile::copy(inna + QStringLiteral("-wal"), p + QStringLiteral("-wal")));
    } else if (kopii == QLatin1String("-wal")) {
        const QString zrodlo = BazaUtworz(sciezka(QStringLiteral("Zrodlo.mdb")));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(zrodlo).constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        wykonaj(db, "PRAGMA journal_mode = WAL; CREATE TABLE dopisana (x); INSERT INTO dopisana VALUES (1);");
        sqlite3_close(db);
        QVERIFY(QFile::copy(zrodlo, p));
        QVERIFY(QFile::copy(zrodlo + QStringLiteral("-wal"), p + QStringLiteral("-wal")));
    } else {
        const QString zrodlo = BazaUtworz(sciezka(QStringLiteral("Zrodlo.mdb")));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(zrodlo).constData(), &db), SQLITE_OK);
        wykonaj(db,
                "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN; CREATE TABLE niedokonczona (x);"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                "INSERT INTO niedokonczona SELECT zeroblob(500) FROM c;");
        // The program stops here: its file and its journal as they are now.
        QVERIFY(QFile::copy(zrodlo, p));
        QVERIFY(QFile::copy(zrodlo + QStringLiteral("-journal"), p + QStringLiteral("-journal")));
        wykonaj(db, "ROLLBACK");
        sqlite3_close(db);
    }
    const QByteArray dziennik = TestFileBytes(p + suffix);
    m_desktop->msgAnswers = {tak ? MsgAnswer::Yes : MsgAnswer::No};
    QVERIFY2(sprawdz(p), qPrintable(teksty().join(QLatin1Char('\n'))));
    QVERIFY(m_bledy.isEmpty());
    const QString obok = QStringLiteral(". Obok bazy Firma.mdb leżał dziennik zmian (Firma.mdb") + suffix +
                         QStringLiteral("), o którym nie wiadomo, skąd pochodzi. ");
    const QString naglowek = QStringLiteral("Baza: ") + QDir::toNativeSeparators(p);
    QStringList oczekiwane;
    if (!obcy) {
        // Asked once, the whole reading's answer the default, shown what the log changes and when it was
        // written.
        QCOMPARE(m_desktop->msgBoxes.size(), 2);
        const auto& pytanie = m_desktop->msgBoxes.first();
        QCOMPARE(pytanie.style, Msg::YesNo | Msg::Question |
                                    (kopii == QLatin1String("-journal") ? Msg::Default1 : Msg::Default2));
        QVERIFY2(pytanie.text.startsWith(QStringLiteral("Obok bazy ") + QDir::toNativeSeparators(p) +
                                         QStringLiteral(" leży dziennik zmian (") +
                                         QDir::toNativeSeparators(p + suffix) +
                                         QStringLiteral("), o którym nie wiadomo, skąd pochodzi")),
                 qPrintable(pytanie.text));
        QVERIFY2(pytanie.text.contains(
                     QFileInfo(p + suffix).lastModified().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"))) ||
                     !QFile::exists(p + suffix),
                 qPrintable(pytanie.text));
        // The table the log adds, the others keeping their rows; the file without the copy's hot journal,
        // half written by its unfinished change, is not whole and cannot be read at all.
        const QString tabela =
            kopii == QLatin1String("-wal")
                ? QStringLiteral(
                      "\ndopisana: dodane 1, usunięte 0, zmienione 0; brak tabeli lub nie daje się jej "
                      "odczytać w całości → 1")
                : QStringLiteral("\nProgramy pakietu: dodane 1, usunięte 0, zmienione 0; brak tabeli lub nie "
                                 "daje się jej odczytać w całości → 1");
        QVERIFY2(pytanie.text.contains(tabela), qPrintable(pytanie.text));
        QVERIFY2(pytanie.text.contains(QStringLiteral("\nPozostałe tabele (")) == (kopii == QLatin1String("-wal")),
                 qPrintable(pytanie.text));
        const bool polowa = kopii == QLatin1String("-journal");
        QVERIFY2(
            pytanie.text.contains(QStringLiteral("\n\nBaza odczytana bez dziennika ") +
                                  (polowa ? QStringLiteral("NIE jest cała") : QStringLiteral("jest cała")) +
                                  QStringLiteral(" (sprawdzenie ")),
            qPrintable(pytanie.text));
        QVERIFY2(
            pytanie.text.contains(polowa ? QStringLiteral("\nDziennik cofa przerwaną zmianę, która zostawiła "
                                                          "bazę uszkodzoną.\n")
                                         : QStringLiteral("\n\nPrzyjąć zmiany z tego dziennika?")),
            qPrintable(pytanie.text));
        oczekiwane << pytanie.text;
    }
    jet::Database db = jet::DBEngine::OpenDatabase(p, false, true);
    if (tak) {
        QCOMPARE(teksty(),
                 oczekiwane << naglowek + obok +
                                   (kopii == QLatin1String("-journal")
                                        ? QStringLiteral("Na pytanie, czy cofnąć według niego przerwaną "
                                                         "zmianę bazy, wybrano odpowiedź Tak, więc "
                                                         "przerwana zmiana bazy została według niego "
                                                         "cofnięta.")
                                        : QStringLiteral("Na pytanie, czy przyjąć zmiany z niego, wybrano "
                                                         "odpowiedź Tak, więc zmiany z niego zostały "
                                                         "przyjęte.")));
        QVERIFY(db.TableDefs().Contains(QStringLiteral("dopisana")) == (kopii == QLatin1String("-wal")));
        QVERIFY(!QFile::exists(p + QStringLiteral("-journal")));
        QVERIFY(!db.TableDefs().Contains(QStringLiteral("niedokonczona")));
        return;
    }
    const QStringList obce = QDir(m_dir->path()).entryList(
        {QStringLiteral("Firma dziennik obcy *.mdb") + suffix}, QDir::Files);
    QCOMPARE(obce.size(), 1);
    const QString kopia = QDir::toNativeSeparators(sciezka(obce.first()));
    QCOMPARE(TestFileBytes(kopia), dziennik);
    QVERIFY(!db.TableDefs().Contains(QStringLiteral("dopisana")));
    QCOMPARE(teksty(), oczekiwane << naglowek + obok +
                                         (obcy ? QStringLiteral("Bazy nie da się odczytać razem z nim, więc zmiany "
                                                                "z niego nie zostały przyjęte.")
                                               : QStringLiteral("Na pytanie, czy przyjąć zmiany z niego, wybrano "
                                                                "odpowiedź Nie.")) +
                                         QStringLiteral(" Został odłożony bez zmian jako: ") + kopia +
                                         QLatin1Char('.'));
}

QTEST_MAIN(TestModSysBazaSprawdz)
#include "tst_ModSysBazaSprawdz.moc"
