#include "PlikBazyFixture.h"

#include <QCloseEvent>

namespace {

// A list window that keeps itself open when asked to close (its own question answered Anuluj).
class OknoUparte : public QWidget
{
public:
    OknoUparte() { setObjectName(QStringLiteral("karTest")); }

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

} // namespace

// Restoring from a copy, save as and rename of the open database, through the selector double
// and the scripted desktop.
class TestModSysPlikBazy : public PlikBazyFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { pakiet(); }
    void init() { ustaw(); }
    void cleanup() { sprzataj(); }

    void odtworzZZapisanejWersji();
    void odtworzPrzezDowiazanie();
    void odtworzZDziennikiemObok();
    void odtworzOdmowy_data();
    void odtworzOdmowy();
    void odtworzStarszaStruktura();
    void odtworzBladKroku_data();
    void odtworzBladKroku();

    void zapiszJako();
    void zapiszJakoIstniejacy();
    void zastapionyDziennikOdlozony_data();
    void zastapionyDziennikOdlozony();

    void zmienNazwe();
    void zmienNazweOdmowy();
    void zmienNazweNaIstniejaca();

    void oknoNieZamkniete_data();
    void oknoNieZamkniete();

    void sprzatanieTylkoNaszych();

    void niePlik_data();
    void niePlik();
    void folderBezZapisu_data();
    void folderBezZapisu();
    void tylkoDoOdczytu_data();
    void tylkoDoOdczytu();
};
// Restoring keeps the chosen copy, saves the current file into the work folder and reopens; restoring
// then from that saved file (the one the chosen copy would have been written over) brings it back.
void TestModSysPlikBazy::odtworzZZapisanejWersji()
{
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    const QByteArray skrotKopii = KonserwacjaSkrot(kopia);
    m_desktop->fileOpenAnswers = {kopia};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QCOMPARE(m_desktop->fileOpens.first().title, QStringLiteral("Odtwórz z kopii: Firma"));
    QCOMPARE(m_desktop->fileOpens.first().fileName, QStringLiteral("Kopia Firma.mdb"));
    QVERIFY(teksty().first().startsWith(QStringLiteral("Aktualna wersja bazy: ") + m_baza +
                                        QStringLiteral(" zostanie zastąpiona kopią: ") + kopia +
                                        QStringLiteral(" z dnia ")));
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), m_baza);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 100);
    const QString zapisana = QDir(m_robocze).filePath(QStringLiteral("Firma.mdb"));
    QCOMPARE(KonserwacjaWiersze(zapisana), 2000);
    QCOMPARE(KonserwacjaSkrot(kopia), skrotKopii);

    QVERIFY(BaseConnect(m_baza, QString()));
    m_desktop->fileOpenAnswers = {zapisana};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    QCOMPARE(KonserwacjaWiersze(zapisana), 100);
    QCOMPARE(teksty().size(), 2);
    // Nothing is left beside the database.
    QCOMPARE(QDir(sciezka(QStringLiteral("Firma")))
                 .entryList(QDir::Files | QDir::Hidden)
                 .filter(QStringLiteral("odtw")),
             QStringList());
}

// A database reached through a symbolic link is restored where the link leads, and the link stays a link;
// another program's journal lying beside the link is kept, not deleted.
void TestModSysPlikBazy::odtworzPrzezDowiazanie()
{
    BaseDisconnect();
    QVERIFY(QDir().mkpath(sciezka(QStringLiteral("skroty"))));
    const QString link = sciezka(QStringLiteral("skroty/Firma.mdb"));
    QVERIFY(QFile::link(m_baza, link));
    otworz(link);
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    // Another program's journal, put beside the link while the database is open.
    QVERIFY(KonserwacjaDziennikObcy(link, sciezka(QStringLiteral("inna.db"))));
    const QString dziennik = link + QStringLiteral("-wal");
    const QByteArray skrotDziennika = KonserwacjaSkrot(dziennik);

    m_desktop->fileOpenAnswers = {kopia};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_baza);
    QCOMPARE(KonserwacjaWiersze(m_baza), 100);
    QCOMPARE(KonserwacjaWiersze(QDir(m_robocze).filePath(QStringLiteral("Firma.mdb"))), 2000);
    // The journal beside the link is no log of the database (SQLite reads those beside the file the link
    // leads to): it stays where it lies, byte for byte.
    QCOMPARE(KonserwacjaSkrot(dziennik), skrotDziennika);
}

// Another program's log beside the chosen copy is kept aside byte for byte before the copy is read, and
// the user is told where it lies now.
void TestModSysPlikBazy::odtworzZDziennikiemObok()
{
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    QVERIFY(KonserwacjaDziennikObcy(kopia, QDir(m_archiwum).filePath(QStringLiteral("inna.db"))));
    const QByteArray dziennik = KonserwacjaSkrot(kopia + QStringLiteral("-wal"));
    m_desktop->fileOpenAnswers = {kopia};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    const QStringList obce = QDir(m_archiwum).entryList({QStringLiteral("Kopia Firma dziennik obcy *.mdb-wal")},
                                                        QDir::Files);
    QCOMPARE(obce.size(), 1);
    const QString odlozony = QDir(m_archiwum).filePath(obce.first());
    QCOMPARE(KonserwacjaSkrot(odlozony), dziennik);
    QVERIFY2(teksty().contains(
                 QStringLiteral("Baza: ") + QDir::toNativeSeparators(kopia) +
                 QStringLiteral(". Obok bazy Kopia Firma.mdb leżał dziennik zmian (Kopia "
                                "Firma.mdb-wal), o którym nie wiadomo, skąd pochodzi. Bazy nie da się "
                                "odczytać razem z nim, więc zmiany z niego nie zostały przyjęte. "
                                "Został odłożony bez zmian jako: ") +
                 QDir::toNativeSeparators(odlozony) + QLatin1Char('.')),
             qPrintable(teksty().join(QLatin1Char('\n'))));
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 100);
}

void TestModSysPlikBazy::odtworzOdmowy_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("otwarta baza") << "otwarta"
                                  << "Baza archiwalna nie może być aktualną wersją bazy: ";
    QTest::newRow("nie baza") << "tekst"
                              << "nie jest kopią bazy programu";
    QTest::newRow("obca baza") << "obca"
                               << "nie jest kopią bazy programu";
    QTest::newRow("inne hasło") << "haslo"
                                << "nie jest kopią bazy programu";
    QTest::newRow("nowsza struktura") << "nowsza"
                                      << "nie jest kopią bazy programu";
}

// A chosen file that cannot replace the database changes nothing: the database keeps its rows, stays
// open, and the chosen file is untouched.
void TestModSysPlikBazy::odtworzOdmowy()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, komunikat);
    QString wybrana = QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"));
    if (rodzaj == QLatin1String("otwarta")) {
        wybrana = sciezka(QStringLiteral("Firma/../Firma/Firma.MDB"));
    } else if (rodzaj == QLatin1String("tekst")) {
        QFile f(wybrana);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("to nie jest baza");
    } else if (rodzaj == QLatin1String("obca")) {
        jet::DBEngine::CreateDatabase(wybrana).Close();
    } else if (rodzaj == QLatin1String("haslo")) {
        KonserwacjaBaza(wybrana, 10, QStringLiteral("inne"));
    } else {
        KonserwacjaBaza(wybrana, 10);
        BazaWersjaUstaw(wybrana, {SchemaWersjaProgramu.Major + 1, 0});
    }
    const QByteArray skrot = KonserwacjaSkrot(wybrana);
    m_desktop->fileOpenAnswers = {wybrana};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QVERIFY2(teksty().last().contains(komunikat), qPrintable(teksty().join('\n')));
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    if (rodzaj != QLatin1String("otwarta"))
        QCOMPARE(KonserwacjaSkrot(wybrana), skrot);
    QVERIFY(!QFile::exists(QDir(m_robocze).filePath(QStringLiteral("Firma.mdb"))));
    QVERIFY(m_bledy.isEmpty());
}

// A copy of an older structure is upgraded on its way in; the chosen file keeps its old structure.
void TestModSysPlikBazy::odtworzStarszaStruktura()
{
    const QString wybrana = QDir(m_archiwum).filePath(QStringLiteral("Stara.mdb"));
    BazaUtworz(wybrana, SchemaWersje().front());
    m_desktop->fileOpenAnswers = {wybrana};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(*BazaWersja(m_baza), SchemaWersjaProgramu);
    QCOMPARE(*BazaWersja(wybrana), SchemaWersje().front());
}

void TestModSysPlikBazy::odtworzBladKroku_data()
{
    QTest::addColumn<QString>("krok");
    QTest::newRow("odtworzenie") << "odtworzenie";
    QTest::newRow("zapis") << "zapis";
    QTest::newRow("zamiana") << "zamiana";
}

void TestModSysPlikBazy::odtworzBladKroku()
{
    QFETCH(QString, krok);
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    KonserwacjaHookSet([krok](const QString& k) {
        if (k == krok)
            throw DzError(jet::ErrDiskFull, QStringLiteral("Dysk jest pełny."));
    });
    m_desktop->fileOpenAnswers = {kopia};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    QCOMPARE(teksty().size(), 2);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    QCOMPARE(KonserwacjaWiersze(kopia), 100);
}

// Save as: a name without extension gets ".mdb", the program stays on its database, the copy has every
// row; the own path is refused.
void TestModSysPlikBazy::zapiszJako()
{
    m_desktop->fileSaveAnswers = {QDir(m_archiwum).filePath(QStringLiteral("Nowa"))};
    BaseSaveAs(m_cmb);
    QCOMPARE(m_desktop->fileSaves.first().title, QStringLiteral("Zapisz bazę: Firma jako..."));
    QVERIFY(!m_desktop->fileSaves.first().confirmOverwrite);
    QVERIFY(teksty().isEmpty());
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), m_baza);
    QCOMPARE(KonserwacjaWiersze(QDir(m_archiwum).filePath(QStringLiteral("Nowa.mdb"))), 2000);

    m_desktop->fileSaveAnswers = {QDir(m_archiwum).filePath(QStringLiteral("Druga.MDB"))};
    BaseSaveAs(m_cmb);
    QVERIFY(QFile::exists(QDir(m_archiwum).filePath(QStringLiteral("Druga.mdb"))));

    m_desktop->fileSaveAnswers = {sciezka(QStringLiteral("Firma/./Firma"))};
    BaseSaveAs(m_cmb);
    QCOMPARE(teksty(),
             QStringList{QStringLiteral("Nie można zapisać bazy w miejsce istniejącej bazy: ") + m_baza});
    QVERIFY(m_bledy.isEmpty());
}

// An existing target: the question preselects "Nie"; No leaves it; a target open elsewhere is refused.
void TestModSysPlikBazy::zapiszJakoIstniejacy()
{
    const QString cel = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Cel.mdb")), 10);
    m_desktop->fileSaveAnswers = {cel};
    BaseSaveAs(m_cmb);
    QCOMPARE(m_desktop->msgBoxes.first().text,
             QStringLiteral("Plik o nazwie ") + cel +
                 QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"));
    QCOMPARE(m_desktop->msgBoxes.first().style, Msg::YesNo | Msg::Question | Msg::Default2);
    QCOMPARE(KonserwacjaWiersze(cel), 10);

    jet::Database inne = jet::DBEngine::OpenDatabase(cel);
    m_desktop->fileSaveAnswers = {cel};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseSaveAs(m_cmb);
    QCOMPARE(m_desktop->msgBoxes.last().text,
             QStringLiteral("Aby wykonać kopię bazy wymagane jest zamknięcie "
                            "innych aplikacji korzystających z bazy."));
    inne.Close();
    QCOMPARE(KonserwacjaWiersze(cel), 10);
    m_desktop->fileSaveAnswers = {cel};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseSaveAs(m_cmb);
    QCOMPARE(KonserwacjaWiersze(cel), 2000);
    QVERIFY(BazaPolaczona);
}

namespace {

// Another program's file at cel with its log: a -wal never written into it, or a hot -journal (the file
// and the journal as a transaction that spilled pages into the file left them). False when not made.
bool plikZDziennikiem(const QString& cel, const QString& rodzaj)
{
    const QString robocza = cel + QStringLiteral(".tworzona");
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(robocza).constData(), &db) == SQLITE_OK;
    const bool wal = rodzaj == QLatin1String("-wal");
    if (wal)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ok = ok && sqlite3_exec(db, wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db,
                            "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200) "
                            "INSERT INTO notes (body) SELECT printf('%0300d', x) FROM c;",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!wal) {
        ok = ok && sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN; UPDATE notes SET body = 'x' || body;",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = ok && QFile::copy(robocza, cel) && QFile::copy(robocza + rodzaj, cel + rodzaj);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    if (wal)
        ok = ok && QFile::copy(robocza, cel) && QFile::copy(robocza + rodzaj, cel + rodzaj);
    for (const char* s : {"", "-wal", "-shm", "-journal"})
        QFile::remove(robocza + QLatin1String(s));
    return ok && QFileInfo(cel + rodzaj).size() > 0;
}

} // namespace

void TestModSysPlikBazy::zastapionyDziennikOdlozony_data()
{
    QTest::addColumn<QString>("droga");
    QTest::addColumn<QString>("rodzaj");
    for (const QString& droga : {QStringLiteral("Zapisz jako"), QStringLiteral("Utwórz kopię")})
        for (const QString& rodzaj : {QStringLiteral("-wal"), QStringLiteral("-journal")})
            QTest::addRow("%s, %s innego programu", qPrintable(droga), qPrintable(rodzaj)) << droga << rodzaj;
}

// A copy written over an existing file never deletes the log beside it (another program's here): it is
// kept aside byte for byte under a name that says what it is, and the message names it with the file it
// lay beside; the copy takes the file's place whole.
void TestModSysPlikBazy::zastapionyDziennikOdlozony()
{
    QFETCH(QString, droga);
    QFETCH(QString, rodzaj);
    const QString cel = QDir(m_archiwum).filePath(droga == QStringLiteral("Zapisz jako")
                                                      ? QStringLiteral("Cel.mdb")
                                                      : QStringLiteral("Kopia Firma.mdb"));
    QVERIFY(plikZDziennikiem(cel, rodzaj));
    const QByteArray dziennik = KonserwacjaSkrot(cel + rodzaj);
    if (droga == QStringLiteral("Zapisz jako")) {
        m_desktop->fileSaveAnswers = {cel};
        m_desktop->msgAnswers = {MsgAnswer::Yes};
        BaseSaveAs(m_cmb);
    } else {
        BaseDisconnect();
        m_desktop->msgAnswers = {MsgAnswer::Yes};
        BaseArchiw(m_baza, QString(), true);
    }
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QVERIFY(!QFileInfo::exists(cel + rodzaj));
    QCOMPARE(KonserwacjaWiersze(cel), 2000);
    const QFileInfo fi(cel);
    const QStringList odlozone = fi.dir().entryList(
        {fi.completeBaseName() + QStringLiteral(" dziennik obcy *.mdb") + rodzaj}, QDir::Files);
    QCOMPARE(odlozone.size(), 1);
    const QString odlozony = QDir::toNativeSeparators(fi.dir().filePath(odlozone.first()));
    QCOMPARE(KonserwacjaSkrot(odlozony), dziennik);
    const QString zdanie = QStringLiteral("Obok zastąpionego pliku ") + QDir::toNativeSeparators(cel) +
                           QStringLiteral(" leżał dziennik zmian (") + QDir::toNativeSeparators(cel) + rodzaj +
                           QStringLiteral("). Nie został usunięty: odłożono go bez zmian jako: ") + odlozony +
                           QLatin1Char('.');
    QVERIFY2(teksty().join('|').contains(zdanie), qPrintable(teksty().join('|')));
}

// A rename moves the file within its folder (whose name holds the old name), renames the settings key
// with every value, updates the quick list and the selector and reopens the database under its new name.
void TestModSysPlikBazy::zmienNazwe()
{
    const QString klucz = RegBaseKeyPath(QStringLiteral("Firma"));
    RegSave(klucz, QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
    RegSave(klucz, QStringLiteral("Kopia data"), QStringLiteral("12.12.2026 10:00:00"));
    QVERIFY(BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Firma")));
    QVERIFY(teksty().isEmpty());

    QVERIFY(BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Zakład 2027")));
    const QString nowa = sciezka(QStringLiteral("Firma/Zakład 2027.mdb"));
    QVERIFY(!QFile::exists(m_baza));
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), nowa);
    QCOMPARE(BazaLista.first().Sciezka, nowa);
    QCOMPARE(BazaLista.first().Nazwa, QStringLiteral("Zakład 2027.mdb"));
    QCOMPARE(m_cmb.Value(), nowa);
    QCOMPARE(m_cmb.wybory.last().blokada, true);
    const QString nowyKlucz = RegBaseKeyPath(QStringLiteral("Zakład 2027"));
    QCOMPARE(RegRead(nowyKlucz, QStringLiteral("Kopia dzienna"), QString()), QStringLiteral("1"));
    QCOMPARE(RegRead(nowyKlucz, QStringLiteral("Kopia data"), QString()),
             QStringLiteral("12.12.2026 10:00:00"));
    QCOMPARE(RegRead(nowyKlucz, QStringLiteral("Folder"), QString()), nowa);
    QVERIFY(!RegKeyExists(klucz));
    QCOMPARE(KonserwacjaWiersze(QDir(m_robocze).filePath(QStringLiteral("Firma przed zmianą nazwy.mdb"))),
             2000);
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(nowa), 2000);

    // Only the letter case changes.
    QVERIFY(BaseConnect(nowa, QString()));
    QVERIFY(BaseRename(m_cmb, nowa, QStringLiteral("Zakład 2027"), QStringLiteral("ZAKŁAD 2027")));
    QCOMPARE(
        RegRead(RegBaseKeyPath(QStringLiteral("ZAKŁAD 2027")), QStringLiteral("Kopia dzienna"), QString()),
        QStringLiteral("1"));
    QVERIFY(BazaPolaczona);
    QVERIFY(m_bledy.isEmpty());
}

// Bad names, a failing safety copy and a failing rename leave the file under its old name, reopened.
void TestModSysPlikBazy::zmienNazweOdmowy()
{
    for (const char* zla : {"", "../Firma", "a/b", "..", "Firma?"}) {
        QVERIFY(!BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QString::fromUtf8(zla)));
        QVERIFY(teksty().last().contains(QStringLiteral("jest nieprawidłowa")));
    }
    for (const char* krok : {"kopia", "zmiana nazwy"}) {
        KonserwacjaHookSet([krok](const QString& k) {
            if (k == QLatin1String(krok))
                throw DzError(jet::ErrDiskFull, QStringLiteral("Dysk jest pełny."));
        });
        QVERIFY(!BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Nowa")));
        QVERIFY(BazaPolaczona);
        QCOMPARE(BazaDatabase.Name(), m_baza);
    }
    QCOMPARE(teksty().at(teksty().size() - 2).left(22), QStringLiteral("Błąd kopiowania pliku:"));
    QVERIFY(teksty().last().startsWith(QStringLiteral("Błąd zmiany nazwy bazy: Firma.")));
    QVERIFY(!QFile::exists(sciezka(QStringLiteral("Firma/Nowa.mdb"))));
    QVERIFY(RegKeyExists(RegBaseKeyPath(QStringLiteral("Firma"))));
    QCOMPARE(m_cmb.Value(), m_baza);
}

// Onto an existing file: No keeps both; a target open elsewhere is refused; Yes replaces it.
void TestModSysPlikBazy::zmienNazweNaIstniejaca()
{
    const QString cel = KonserwacjaBaza(sciezka(QStringLiteral("Firma/Stara.mdb")), 10);
    m_desktop->msgAnswers = {MsgAnswer::No};
    QVERIFY(!BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Stara")));
    QCOMPARE(m_desktop->msgBoxes.last().style, Msg::YesNo | Msg::Question | Msg::Default2);
    {
        jet::Database inne = jet::DBEngine::OpenDatabase(cel);
        m_desktop->msgAnswers = {MsgAnswer::Yes};
        QVERIFY(!BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Stara")));
        QVERIFY(teksty().last().contains(QStringLiteral("jest otwarta przez innego użytkownika")));
    }
    QCOMPARE(KonserwacjaWiersze(cel), 10);
    QVERIFY(BazaPolaczona);
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    QVERIFY(BaseRename(m_cmb, m_baza, QStringLiteral("Firma"), QStringLiteral("Stara")));
    BaseDisconnect();
    QCOMPARE(KonserwacjaWiersze(cel), 2000);
    QVERIFY(!QFile::exists(m_baza));
}

void TestModSysPlikBazy::oknoNieZamkniete_data()
{
    QTest::addColumn<QString>("operacja");
    QTest::newRow("odtwórz") << QStringLiteral("odtwórz");
    QTest::newRow("zapisz jako") << QStringLiteral("zapisz jako");
    QTest::newRow("napraw") << QStringLiteral("napraw");
}

// A window that refuses to close stops the operation after the windows question: nothing is swapped,
// written or closed, and the program stays on its database.
void TestModSysPlikBazy::oknoNieZamkniete()
{
    QFETCH(QString, operacja);
    const QString kopia = KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
    const QString cel = sciezka(QStringLiteral("Nowa.mdb"));
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    QPointer<OknoUparte> okno = new OknoUparte;
    FormLoad(okno);
    m_desktop->fileOpenAnswers = {kopia};
    m_desktop->fileSaveAnswers = {cel};
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::Yes};
    if (operacja == QStringLiteral("odtwórz"))
        BaseFromArchiw(m_cmb);
    else if (operacja == QLatin1String("zapisz jako"))
        BaseSaveAs(m_cmb);
    else
        BaseReapir(m_cmb);
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    QVERIFY(teksty().last().contains(QStringLiteral("wymagane jest zamknięcie wszystkich okien programu")));
    QVERIFY(okno);
    QVERIFY(BazaPolaczona);
    QCOMPARE(BazaDatabase.Name(), m_baza);
    BaseDisconnect();
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    QVERIFY(!QFile::exists(cel));
    QCOMPARE(QDir(m_robocze).entryList({QStringLiteral("Firma przed naprawą*")}, QDir::Files), QStringList());
    FormUnload(okno);
    delete okno;
}

// Every maintenance operation in turn (compacting, archive copy, save as, restore, repair): afterwards the
// folders hold exactly the files expected. The leftovers of a killed run that are this program's go, a
// user's look-alike files (a lock file of another program too) stay, and no temporary or lock file of
// ours is left.
void TestModSysPlikBazy::sprzatanieTylkoNaszych()
{
    const QString firma = sciezka(QStringLiteral("Firma"));
    const QString zapis = sciezka(QStringLiteral("zapis"));
    QDir().mkpath(zapis);
    const auto plik = [](const QString& folder, const QString& nazwa, const QByteArray& tresc) {
        QFile f(QDir(folder).filePath(nazwa));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tresc);
    };
    const auto naszaKopia = [&](const QString& folder, const QString& nazwa) {
        QVERIFY(QFile::copy(m_baza, QDir(folder).filePath(nazwa)));
    };
    for (const QString& folder : {firma, m_robocze, m_archiwum, zapis})
        plik(folder, QStringLiteral(".Firma.mdb.backup.tmp"), "kopia użytkownika");
    plik(firma, QStringLiteral(".Firma.mdb.~dz~Abc123.tmp"), "notatki");
    plik(firma, QStringLiteral("Firma.mdb.lck"), "inny program");
    BaseDisconnect();
    naszaKopia(firma, QStringLiteral("..Firma.mdb.~dz~Aa0001.odtwarzana.~dz~Bb0002.tmp"));
    naszaKopia(firma, QStringLiteral(".Firma.mdb.~dz~Aa0001.odtwarzana"));
    naszaKopia(zapis, QStringLiteral(".Nowa.mdb.~dz~Dd0004.tmp"));

    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    BaseDefrag(m_baza, QString(), true);
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    BaseArchiw(m_baza, QString(), true);
    QVERIFY(BaseConnect(m_baza, QString()));
    m_desktop->fileSaveAnswers = {QDir(zapis).filePath(QStringLiteral("Nowa"))};
    BaseSaveAs(m_cmb);
    m_desktop->fileOpenAnswers = {QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"))};
    m_desktop->msgAnswers = {MsgAnswer::Yes};
    BaseFromArchiw(m_cmb);
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::OK};
    BaseReapir(m_cmb);
    QVERIFY(BazaPolaczona);
    BaseDisconnect();
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));

    const auto w = [](const QString& folder) {
        QStringList l = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        l.sort();
        return l;
    };
    QStringList wFirmie = w(firma);
    QCOMPARE(wFirmie.size(), 5);
    QVERIFY2(
        QRegularExpression(QStringLiteral(R"(^Firma przed naprawą \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.mdb$)"))
            .match(wFirmie.takeAt(2))
            .hasMatch(),
        qPrintable(w(firma).join(QLatin1Char('|'))));
    QCOMPARE(wFirmie, QStringList({".Firma.mdb.backup.tmp", ".Firma.mdb.~dz~Abc123.tmp", "Firma.mdb",
                                   "Firma.mdb.lck"}));
    QCOMPARE(w(m_archiwum), QStringList({".Firma.mdb.backup.tmp", "Kopia Firma.mdb"}));
    QCOMPARE(w(zapis), QStringList({".Firma.mdb.backup.tmp", "Nowa.mdb"}));
    QCOMPARE(w(m_robocze), QStringList({".Firma.mdb.backup.tmp", "Firma.mdb"}));
    QFile obca(QDir(firma).filePath(QStringLiteral("Firma.mdb.lck")));
    QVERIFY(obca.open(QIODevice::ReadOnly));
    QCOMPARE(obca.readAll(), QByteArray("inny program"));
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
}

void TestModSysPlikBazy::niePlik_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("procedura");
    QTest::newRow("Otwórz") << "Otwórz"
                            << "BaseCheck";
    QTest::newRow("Defragmentuj") << "Defragmentuj"
                                  << "BaseDefrag";
    QTest::newRow("Utwórz kopię") << "Utwórz kopię"
                                  << "BaseArchiw";
    QTest::newRow("Zapisz jako") << "Zapisz jako"
                                 << "BaseSaveAs";
    QTest::newRow("Napraw") << "Napraw"
                            << "BaseReapir";
    QTest::newRow("Zmień nazwę") << "Zmień nazwę"
                                 << "BaseRename";
    QTest::newRow("Otwórz kopię") << "Otwórz kopię"
                                  << "BaseFromArchiw";
}

// A FIFO at the database's path is refused at once by every command, with a message naming it; nothing
// waits on it and it stays as it was.
void TestModSysPlikBazy::niePlik()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, procedura);
    const Watchdog watchdog(120);
    BaseDisconnect();
    KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 10);
    QVERIFY(QFile::remove(m_baza));
    QVERIFY(::mkfifo(QFile::encodeName(m_baza).constData(), 0666) == 0);
    ::polecenie(polecenie, m_cmb, *m_desktop, m_baza,
                polecenie == QStringLiteral("Otwórz kopię") ? m_archiwum : sciezka(QStringLiteral("zapis")));
    QVERIFY(!m_bledy.isEmpty());
    QCOMPARE(m_bledy.first(), procedura);
    for (long n : std::as_const(m_numery))
        QCOMPARE(n, jet::ErrNotARegularFile);
    for (const QString& t : teksty())
        QVERIFY2(!t.contains(QLatin1String("otwarta")) && !t.contains(QStringLiteral("zamknięcie innych")),
                 qPrintable(t));
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(m_baza).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    QCOMPARE(QDir(m_robocze).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestModSysPlikBazy::folderBezZapisu_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("procedura");
    QTest::addColumn<QString>("folder"); // the one that cannot be written
    QTest::newRow("Defragmentuj") << "Defragmentuj"
                                  << "BaseDefrag"
                                  << "robocze";
    QTest::newRow("Zmień nazwę") << "Zmień nazwę"
                                 << "BaseRename"
                                 << "robocze";
    QTest::newRow("Otwórz kopię") << "Otwórz kopię"
                                  << "BaseFromArchiw"
                                  << "robocze";
    QTest::newRow("Napraw") << "Napraw"
                            << "BaseReapir"
                            << "Firma"; // the original is kept beside it
    QTest::newRow("Utwórz kopię") << "Utwórz kopię"
                                  << "BaseArchiw"
                                  << "archiwum";
    QTest::newRow("Zapisz jako") << "Zapisz jako"
                                 << "BaseSaveAs"
                                 << "zapis";
    // The compacted file and the new name take the database's place in its own folder.
    QTest::newRow("Defragmentuj, folder bazy") << "Defragmentuj"
                                               << "BaseDefrag"
                                               << "Firma";
    QTest::newRow("Zmień nazwę, folder bazy") << "Zmień nazwę"
                                              << "BaseRename"
                                              << "Firma";
}

// A folder the command writes in that cannot be written gets the folder's message, naming it, from every
// command; none says the database is in use, and the database stays as it was.
void TestModSysPlikBazy::folderBezZapisu()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, procedura);
    QFETCH(QString, folder);
    KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 10);
    const QString zamkniety = sciezka(folder);
    QDir().mkpath(sciezka(QStringLiteral("zapis")));
    BaseDisconnect();
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    const QStringList byly = QDir(zamkniety).entryList(QDir::Files | QDir::Hidden);
    // Tests run as root, whom permission bits do not stop: the command runs as an unprivileged user, for
    // whom every other folder and file here is open.
    for (const QString& f :
         {sciezka(QStringLiteral("Firma")), m_robocze, m_archiwum, sciezka(QStringLiteral("zapis"))})
        QVERIFY(::chmod(QFile::encodeName(f).constData(), f == zamkniety ? 0555 : 0777) == 0);
    for (const QString& f : {m_baza, QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"))})
        QVERIFY(::chmod(QFile::encodeName(f).constData(), 0666) == 0);
    RunAsAnotherUser(m_dir->path(), [&] {
        ::polecenie(polecenie, m_cmb, *m_desktop, m_baza,
                    polecenie == QStringLiteral("Otwórz kopię") ? m_archiwum
                                                                : sciezka(QStringLiteral("zapis")));
        BaseDisconnect();
    });
    QVERIFY2(m_bledy.contains(procedura), qPrintable(m_bledy.join(' ')));
    QCOMPARE(m_numery.at(m_bledy.indexOf(procedura)), jet::ErrFolderNotWritable);
    for (const QString& t : teksty())
        QVERIFY2(!t.contains(QLatin1String("otwarta")) && !t.contains(QStringLiteral("zamknięcie innych")),
                 qPrintable(t));
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    QCOMPARE(QDir(zamkniety).entryList(QDir::Files | QDir::Hidden), byly);
}

void TestModSysPlikBazy::tylkoDoOdczytu_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("wynik"); // the file the command writes
    QTest::newRow("Napraw") << "Napraw"
                            << "Firma/Firma.mdb";
    QTest::newRow("Utwórz kopię") << "Utwórz kopię"
                                  << "archiwum/Kopia Firma.mdb";
    QTest::newRow("Zapisz jako") << "Zapisz jako"
                                 << "zapis/Nowa.mdb";
    QTest::newRow("Defragmentuj") << "Defragmentuj"
                                  << "Firma/Firma.mdb";
    QTest::newRow("Otwórz kopię") << "Otwórz kopię"
                                  << "Firma/Firma.mdb";
}

// The user's own register that he may only read (0444) is repaired, copied, saved as and compacted
// without an error; every file written keeps the register's permissions and all its rows.
void TestModSysPlikBazy::tylkoDoOdczytu()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, wynik);
    BaseDisconnect();
    QDir().mkpath(sciezka(QStringLiteral("zapis")));
    QVERIFY(::chmod(QFile::encodeName(m_baza).constData(), 0444) == 0);
    if (polecenie == QStringLiteral("Otwórz kopię"))
        QVERIFY(QFile::copy(m_baza, QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"))));
    RunAsAnotherUser(m_dir->path(), [&] {
        ::polecenie(polecenie, m_cmb, *m_desktop, m_baza,
                    polecenie == QStringLiteral("Otwórz kopię") ? m_archiwum
                                                                : sciezka(QStringLiteral("zapis")));
        BaseDisconnect();
    });
    QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ') + QLatin1Char(' ') + teksty().join('|')));
    for (const QString& t : teksty())
        QVERIFY2(!t.contains(QStringLiteral("nie powiod")), qPrintable(t));
    for (const QString& plik : {m_baza, sciezka(wynik)}) {
        struct stat st;
        QVERIFY2(::stat(QFile::encodeName(plik).constData(), &st) == 0 && (st.st_mode & 07777) == 0444,
                 qPrintable(plik));
        QCOMPARE(KonserwacjaWiersze(plik), 2000);
    }
}

QTEST_MAIN(TestModSysPlikBazy)
#include "tst_ModSysPlikBazy.moc"
