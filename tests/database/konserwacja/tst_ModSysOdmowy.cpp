// The database menu's commands on a register the user may not change: another login's register, the
// user's own read-only register, a register in a folder where no file can be made. Each refusal names
// its true cause, nothing changes the register or its owner, and a failed command leaves no work file.
#include "PlikBazyFixture.h"
#include "jet/files/FileLock.h"

#include <QProcess>
#include <QScopeGuard>
#include <QUrl>

#include <unistd.h>

namespace {

struct stat statOf(const QString& p)
{
    struct stat st = {};
    ::stat(QFile::encodeName(p).constData(), &st);
    return st;
}

QStringList pliki(const QString& folder)
{
    QStringList out;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!f.endsWith(QLatin1String(".lck")))
            out << f;
    return out;
}

// Every name in the folder, lock files and SQLite's files beside a register included.
QStringList wszystkie(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// One number read from the register without anything made beside it.
qint64 liczba(const QString& baza, const QString& sql)
{
    jet::Workspace ws = jet::DBEngine::CreateWorkspace();
    jet::Database db = ws.InspectDatabase(baza, QString());
    const qint64 n = db.OpenRecordset(sql, jet::dbOpenSnapshot).Fields(0).Value().toLongLong();
    db.Close();
    ws.Close();
    return n;
}

// The owner writes a row into her register (as a login without the right to override permissions).
bool zapisuje(const QString& baza)
{
    bool wynik = false;
    RunAsAnotherUser(QFileInfo(baza).absolutePath(), [&] {
        ErrInfo blad;
        wynik = BaseConnect(baza, QString(), false, false, &blad);
        if (wynik) {
            try {
                BazaDatabase.Execute(QStringLiteral("INSERT INTO kvtest (tekst) VALUES ('po nim')"));
            } catch (...) {
                qWarning() << ErrCurrent().Number << ErrCurrent().Description;
                wynik = false;
            }
        } else {
            qWarning() << blad.Number << blad.Description;
        }
        BaseDisconnect();
    });
    return wynik;
}

} // namespace

class TestModSysOdmowy : public PlikBazyFixture
{
    Q_OBJECT

    // The command's error numbers under its procedure.
    QList<long> numery(const QString& procedura) const
    {
        QList<long> out;
        for (qsizetype i = 0; i < m_bledy.size(); ++i)
            if (m_bledy.at(i) == procedura)
                out << m_numery.at(i);
        return out;
    }

private slots:
    void initTestCase() { pakiet(); }
    void init() { ustaw(); }
    void cleanup() { sprzataj(); }

    void cudzaBaza_data();
    void cudzaBaza();
    void wlasnaTylkoDoOdczytu_data();
    void wlasnaTylkoDoOdczytu();
    void folderTylkoDoOdczytu_data();
    void folderTylkoDoOdczytu();
    void wlasnyDziennikTylkoDoOdczytu();
    void innyLoginCzyta_data();
    void innyLoginCzyta();
    void tylkoDoOdczytuOtwiera_data();
    void tylkoDoOdczytuOtwiera();
};

void TestModSysOdmowy::cudzaBaza_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("procedura");
    QTest::addColumn<QString>("cudzy"); // the file of another login the command would replace
    QTest::newRow("Defragmentuj") << "Defragmentuj"
                                  << "BaseDefrag"
                                  << "Firma/Firma.mdb";
    QTest::newRow("Otwórz kopię") << "Otwórz kopię"
                                  << "BaseFromArchiw"
                                  << "Firma/Firma.mdb";
    QTest::newRow("Napraw") << "Napraw"
                            << "BaseReapir"
                            << "Firma/Firma.mdb";
    QTest::newRow("Zapisz jako na jego plik") << "Zapisz jako"
                                              << "BaseSaveAs"
                                              << "zapis/Nowa.mdb";
}

// Another login's register that the user may write: every command that would put a new file of the
// user's in its place is refused before anything is written, with the repair's message naming the file
// and its owner; the file stays his, the same file with the same bytes.
void TestModSysOdmowy::cudzaBaza()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, procedura);
    QFETCH(QString, cudzy);
    QDir().mkpath(sciezka(QStringLiteral("zapis")));
    KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 10);
    const QString plik = sciezka(cudzy);
    if (!QFileInfo::exists(plik))
        KonserwacjaBaza(plik, 30);
    BaseDisconnect();
    const uid_t inny = ::geteuid() == 65534 ? 65533 : 65534;
    QVERIFY(::chown(QFile::encodeName(plik).constData(), inny, gid_t(-1)) == 0);
    QVERIFY(::chmod(QFile::encodeName(plik).constData(), 0666) == 0);
    const struct stat przed = statOf(plik);
    const QByteArray skrot = KonserwacjaSkrot(plik);
    const QStringList wFolderze = pliki(QFileInfo(plik).absolutePath());
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
    ::polecenie(polecenie, m_cmb, *m_desktop, m_baza,
                polecenie == QStringLiteral("Otwórz kopię") ? m_archiwum : sciezka(QStringLiteral("zapis")));
    BaseDisconnect();
    QVERIFY2(numery(procedura).contains(jet::ErrNotOwner), qPrintable(m_bledy.join(' ')));
    const struct stat po = statOf(plik);
    QCOMPARE(po.st_uid, inny);
    QCOMPARE(po.st_ino, przed.st_ino);
    QCOMPARE(KonserwacjaSkrot(plik), skrot);
    QCOMPARE(pliki(QFileInfo(plik).absolutePath()), wFolderze);
    QCOMPARE(pliki(m_robocze), QStringList());
    for (const QString& t : teksty())
        QVERIFY2(!t.contains(QStringLiteral("pomyślnie")) && !t.contains(QStringLiteral("poprawnie")),
                 qPrintable(t));
}

void TestModSysOdmowy::wlasnaTylkoDoOdczytu_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("procedura");
    QTest::addColumn<long>("numer"); // the error told under the command's procedure; 0: none
    QTest::newRow("Defragmentuj") << "Defragmentuj"
                                  << "BaseDefrag" << 0L;
    QTest::newRow("Zmień nazwę") << "Zmień nazwę"
                                 << "BaseRename" << jet::ErrFileReadOnly;
    QTest::newRow("Zapisz jako") << "Zapisz jako"
                                 << "BaseSaveAs" << 0L;
}

// The user's own register that he may only read: Defragmentuj compacts it and Zapisz jako copies it
// (their permissions kept), Zmień nazwę says it is read-only and leaves its name; none leaves a work
// file, and the register is open again to be read.
void TestModSysOdmowy::wlasnaTylkoDoOdczytu()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, procedura);
    QFETCH(long, numer);
    QDir().mkpath(sciezka(QStringLiteral("zapis")));
    BaseDisconnect();
    QVERIFY(::chmod(QFile::encodeName(m_baza).constData(), 0444) == 0);
    RunAsAnotherUser(m_dir->path(), [&] {
        ::polecenie(polecenie, m_cmb, *m_desktop, m_baza, sciezka(QStringLiteral("zapis")));
        BaseDisconnect();
    });
    if (numer == 0)
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ') + QLatin1Char(' ') + teksty().join('|')));
    else
        QVERIFY2(numery(procedura).contains(numer), qPrintable(m_bledy.join(' ')));
    for (const QString& t : teksty())
        QVERIFY2(!t.contains(QStringLiteral("otwarta przez")) &&
                     !t.contains(QStringLiteral("zamknięcie innych")),
                 qPrintable(t));
    QCOMPARE(pliki(m_robocze), QStringList());
    // Beside the register only SQLite's own files of the connection opened again.
    QCOMPARE(pliki(sciezka(QStringLiteral("Firma")))
                     .filter(QRegularExpression(QStringLiteral("^Firma\\.mdb-(wal|shm)$")))
                     .size() +
                 1,
             pliki(sciezka(QStringLiteral("Firma"))).size());
    QCOMPARE(statOf(m_baza).st_mode & 07777, mode_t(0444));
    QCOMPARE(KonserwacjaWiersze(m_baza), 2000);
    if (polecenie == QLatin1String("Zapisz jako"))
        QCOMPARE(KonserwacjaWiersze(sciezka(QStringLiteral("zapis/Nowa.mdb"))), 2000);
}

void TestModSysOdmowy::folderTylkoDoOdczytu_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<QString>("procedura");
    QTest::addColumn<bool>("obcyDziennik"); // another program's -wal lies beside the register
    QTest::addColumn<long>("numer");
    QTest::newRow("Otwórz") << "Otwórz"
                            << "BaseCheck" << false << 0L;
    QTest::newRow("Zapisz jako") << "Zapisz jako"
                                 << "BaseSaveAs" << false << 0L;
    QTest::newRow("Utwórz kopię") << "Utwórz kopię"
                                  << "BaseArchiw" << false << 0L;
    QTest::newRow("Utwórz kopię, obcy dziennik") << "Utwórz kopię"
                                                 << "BaseArchiw" << true << jet::ErrForeignLogKept;
    QTest::newRow("Zapisz jako, obcy dziennik") << "Zapisz jako"
                                                << "BaseSaveAs" << true << jet::ErrForeignLogKept;
    QTest::newRow("Otwórz, obcy dziennik") << "Otwórz"
                                           << "BaseCheck" << true << jet::ErrForeignLogKept;
}

// A register in a folder where the user cannot make files: the open and the reopening after a command
// open it read-only, and a copy reads it as it stands; a foreign log beside it is named where it lies and
// never read (the register opens read-only as it stands), and nothing is written into the register or
// beside it.
void TestModSysOdmowy::folderTylkoDoOdczytu()
{
    QFETCH(QString, polecenie);
    QFETCH(QString, procedura);
    QFETCH(bool, obcyDziennik);
    QFETCH(long, numer);
    QDir().mkpath(sciezka(QStringLiteral("zapis")));
    BaseDisconnect();
    const QString firma = sciezka(QStringLiteral("Firma"));
    const QString dziennik = m_baza + QStringLiteral("-wal");
    if (obcyDziennik) {
        const QString inna = sciezka(QStringLiteral("zapis/inna.mdb"));
        KonserwacjaBaza(inna, 40);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(inna).constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QCOMPARE(sqlite3_exec(db,
                              "PRAGMA journal_mode = WAL; CREATE TABLE notatki (x);"
                              "INSERT INTO notatki VALUES (1), (2);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(QFile::copy(inna + QStringLiteral("-wal"), dziennik));
    }
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    const QByteArray log = obcyDziennik ? KonserwacjaSkrot(dziennik) : QByteArray();
    const QStringList byly = pliki(firma);
    QVERIFY(::chmod(QFile::encodeName(firma).constData(), 0555) == 0);
    bool otwarta = false;
    bool tylkoOdczyt = false;
    RunAsAnotherUser(m_dir->path(), [&] {
        if (polecenie == QStringLiteral("Otwórz")) {
            QString haslo;
            QString uzytkownik;
            // The connection the program then makes with the check's answer: to read it.
            otwarta = BaseCheck(m_baza, haslo, tylkoOdczyt, uzytkownik, false, true, true) && tylkoOdczyt &&
                      BaseConnect(m_baza, haslo, tylkoOdczyt);
            if (otwarta)
                QCOMPARE(
                    BazaDatabase
                        .OpenRecordset(QStringLiteral("SELECT count(*) FROM kvtest"), jet::dbOpenSnapshot)
                        .Fields(0)
                        .Value()
                        .toLongLong(),
                    2000LL);
        } else {
            ::polecenie(polecenie, m_cmb, *m_desktop, m_baza, sciezka(QStringLiteral("zapis")));
            otwarta = BazaPolaczona && BazaTylkoOdczyt;
        }
        BaseDisconnect();
    });
    QVERIFY(::chmod(QFile::encodeName(firma).constData(), 0755) == 0);
    // Opened (again after Zapisz jako) read-only, with a foreign log beside it or without.
    if (polecenie != QStringLiteral("Utwórz kopię")) {
        QStringList bledy;
        for (qsizetype i = 0; i < m_bledy.size(); ++i)
            bledy << m_bledy.at(i) + QLatin1Char(' ') + QString::number(m_numery.at(i));
        QVERIFY2(otwarta,
                 qPrintable(bledy.join(QLatin1String(", ")) + QLatin1Char(' ') + teksty().join('|')));
    }
    if (numer == 0)
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
    else
        QVERIFY2(numery(procedura).contains(numer), qPrintable(m_bledy.join(' ')));
    for (const QString& t : teksty())
        QVERIFY2(!t.contains(QStringLiteral("otwarta przez")) &&
                     !t.contains(QStringLiteral("zamknięcie innych")),
                 qPrintable(t));
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    if (obcyDziennik)
        QCOMPARE(KonserwacjaSkrot(dziennik), log);
    QCOMPARE(pliki(firma), byly);
    QCOMPARE(pliki(m_robocze), QStringList());
    // A copy needs nothing made beside the register: it reads it as it stands.
    const QString archiwalna = QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"));
    if (polecenie == QStringLiteral("Utwórz kopię") && !obcyDziennik)
        QCOMPARE(KonserwacjaWiersze(archiwalna), 2000);
    else
        QVERIFY(!QFileInfo::exists(archiwalna));
    const QString kopia = sciezka(QStringLiteral("zapis/Nowa.mdb"));
    if (obcyDziennik || polecenie != QLatin1String("Zapisz jako")) {
        QVERIFY(!QFileInfo::exists(kopia));
        return;
    }
    // The register read as it stands is copied whole.
    QCOMPARE(KonserwacjaWiersze(kopia), 2000);
}

// The user's own read-only register with its own unfinished transaction, written by plain SQLite (no record
// of its origin): he may only read the register, so the opening asks nothing and leaves nothing beside it.
// The journal cannot be rolled back, so the register is read as SQLite reads it, the interrupted change
// rolled back in the reading (never the torn file as it stands): it opens read-only, every row as before the
// change, and the one error told says the register holds an interrupted change and who can finish it.
void TestModSysOdmowy::wlasnyDziennikTylkoDoOdczytu()
{
    BaseDisconnect();
    const QString goraca = sciezka(QStringLiteral("Firma/Gorąca.mdb"));
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_baza).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN;"
                              "DELETE FROM kvtest WHERE id <= 500;"
                              "INSERT INTO kvtest (tekst) SELECT printf('%0400d', id) FROM kvtest;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(QFile::copy(m_baza, goraca));
        QVERIFY(QFile::copy(m_baza + QStringLiteral("-journal"), goraca + QStringLiteral("-journal")));
        QCOMPARE(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QVERIFY(::chmod(QFile::encodeName(goraca).constData(), 0444) == 0);
    const QByteArray plik = KonserwacjaSkrot(goraca);
    const QByteArray dziennik = KonserwacjaSkrot(goraca + QStringLiteral("-journal"));
    const QStringList byly = pliki(sciezka(QStringLiteral("Firma")));
    QStringList opisy;
    const ErrorHandler poprzedni = ErrorShowSetHandler([&](const QString& proc, const ErrInfo& e) {
        m_bledy << proc;
        m_numery << e.Number;
        opisy << e.Description;
    });
    bool wynik = false;
    bool tylkoOdczyt = false;
    qint64 wiersze = -1;
    qint64 zmiany = -1;
    RunAsAnotherUser(m_dir->path(), [&] {
        QString haslo;
        QString uzytkownik;
        wynik = BaseCheck(goraca, haslo, tylkoOdczyt, uzytkownik, false, true, true);
        if (wynik && BaseConnect(goraca, haslo, tylkoOdczyt)) {
            const auto liczba = [](const QString& sql) {
                return BazaDatabase.OpenRecordset(sql, jet::dbOpenSnapshot).Fields(0).Value().toLongLong();
            };
            wiersze = liczba(QStringLiteral("SELECT count(*) FROM kvtest"));
            zmiany = liczba(QStringLiteral("SELECT count(*) FROM kvtest WHERE Len(tekst) = 400"));
            BaseDisconnect();
        }
    });
    ErrorShowSetHandler(poprzedni);
    QVERIFY2(wynik && tylkoOdczyt, qPrintable(teksty().join('|')));
    QCOMPARE(wiersze, 2000);
    QCOMPARE(zmiany, 0);
    QVERIFY2(m_desktop->msgBoxes.isEmpty(), qPrintable(teksty().join('|')));
    QCOMPARE(numery(QStringLiteral("BaseCheck")), QList<long>{jet::ErrForeignLogKept});
    QVERIFY2(
        opisy.first().contains(QStringLiteral("To dziennik wycofania przerwanej zmiany bazy")) &&
            opisy.first().contains(QStringLiteral("Nie masz prawa zapisu w pliku bazy")) &&
            opisy.first().contains(QStringLiteral("poproś właściciela pliku bazy lub administratora o prawo "
                                                  "zapisu w nim albo o otwarcie bazy w programie: przerwana "
                                                  "zmiana zostanie wtedy cofnięta.")),
        qPrintable(opisy.first()));
    m_bledy.clear();
    m_numery.clear();
    // Nothing written into the register or beside it.
    QCOMPARE(KonserwacjaSkrot(goraca), plik);
    QCOMPARE(KonserwacjaSkrot(goraca + QStringLiteral("-journal")), dziennik);
    QCOMPARE(pliki(sciezka(QStringLiteral("Firma"))), byly);
    QCOMPARE(statOf(goraca).st_mode & 07777, mode_t(0444));
}

void TestModSysOdmowy::innyLoginCzyta_data()
{
    QTest::addColumn<QString>("polecenie");
    QTest::addColumn<bool>("jegoBlokada"); // a lock file of his lies beside the register, unheld
    for (const char* p : {"Otwórz", "Zapisz jako", "Zmień nazwę", "Napraw", "Otwórz kopię"})
        QTest::newRow(p) << QString::fromUtf8(p) << false;
    QTest::newRow("Otwórz, jego plik blokady") << "Otwórz" << true;
}

// Another login who may only read her register in a shared folder (sticky, as /tmp): whatever he runs on
// it, opened read-only and opened again after the command, the folder holds the same files and the
// register the same bytes, and she can then write to it (his files there she could not remove). A lock
// file of his left beside it does not keep her off either.
void TestModSysOdmowy::innyLoginCzyta()
{
    QFETCH(QString, polecenie);
    QFETCH(bool, jegoBlokada);
    uid_t on = 0;
    gid_t jegoGrupa = 0;
    if (!OtherLogin(on, jegoGrupa))
        QSKIP("no second login on this machine (not root, or useradd refused): another login's reads "
              "cannot be run");
    if (!OthersReach(m_dir->path()))
        QSKIP("the test folder lies under a folder other logins cannot search (a private checkout): "
              "another login's reads cannot be run there");
    BaseDisconnect();
    const QString firma = sciezka(QStringLiteral("Firma"));
    KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 10);
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(m_archiwum).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(m_robocze).constData(), 01777) == 0);
    QVERIFY(::chmod(QFile::encodeName(firma).constData(), 01777) == 0);
    QVERIFY(::chmod(QFile::encodeName(m_baza).constData(), 0644) == 0);
    if (jegoBlokada) {
        // Left behind by a run of his that ended: unheld, marked as the layer marks its lock files, his
        // and private to him.
        RunAsOtherLogin(on, jegoGrupa, [&] {
            QFile blokada(jet::FileLock::lockPathFor(m_baza));
            QVERIFY(blokada.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            blokada.write("Deruroraz: blokada pliku bazy\n");
        });
        QVERIFY(::chmod(QFile::encodeName(jet::FileLock::lockPathFor(m_baza)).constData(), 0600) == 0);
    }
    const QStringList byly = wszystkie(firma);
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    RunAsOtherLogin(on, jegoGrupa, [&] {
        if (polecenie == QStringLiteral("Otwórz")) {
            QString haslo;
            bool tylkoOdczyt = false;
            QString uzytkownik;
            QVERIFY(BaseCheck(m_baza, haslo, tylkoOdczyt, uzytkownik, false, true, true));
            QVERIFY(tylkoOdczyt);
        }
        QVERIFY(BaseConnect(m_baza, QString(), true));
        QCOMPARE(
            BazaDatabase.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvtest"), jet::dbOpenSnapshot)
                .Fields(0)
                .Value()
                .toLongLong(),
            2000LL);
        if (polecenie != QStringLiteral("Otwórz"))
            ::polecenie(polecenie, m_cmb, *m_desktop, m_baza, m_archiwum);
        BaseDisconnect();
    });
    QCOMPARE(wszystkie(firma), byly);
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
    QVERIFY(zapisuje(m_baza));
    QCOMPARE(KonserwacjaWiersze(m_baza), 2001);
}

void TestModSysOdmowy::tylkoDoOdczytuOtwiera_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<QString>("przyczyna"); // in the one message that tells why; "" none
    QTest::addColumn<long>("numer");        // the error told under BaseCheck instead; 0 none
    QTest::newRow("własna 0444") << "własna 0444"
                                 << "zdejmij atrybut tylko do odczytu" << 0L;
    QTest::newRow("innego loginu 0644") << "innego loginu 0644"
                                        << "należy do użytkownika" << 0L;
    QTest::newRow("folder tylko do odczytu") << "folder tylko do odczytu"
                                             << "w tym folderze" << 0L;
    QTest::newRow("folder tylko do odczytu, obcy dziennik, bez administratora")
        << "obcy dziennik" << QString() << jet::ErrForeignLogKept;
    QTest::newRow("dysk tylko do odczytu") << "dysk tylko do odczytu"
                                           << "na dysku tylko do odczytu" << 0L;
}

// A register the user may only read opens, read-only, with its rows: the check logs him in without
// writing (the built-in administrator of a register no one logged into yet too), names the true cause
// once and answers read-only, the connection made with that answer reads the rows, and nothing changes
// in the register or beside it.
void TestModSysOdmowy::tylkoDoOdczytuOtwiera()
{
    QFETCH(QString, rodzaj);
    QFETCH(QString, przyczyna);
    QFETCH(long, numer);
    BaseDisconnect();
    // No one has logged into the register yet: the check has no administrator's row to read.
    QCOMPARE(liczba(m_baza, QStringLiteral("SELECT count(*) FROM dboso")), 0LL);
    const QString firma = sciezka(QStringLiteral("Firma"));
    QString baza = m_baza;
    QString zamontowany;
    const auto odmontuj = qScopeGuard([&] {
        if (!zamontowany.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {zamontowany});
    });
    if (rodzaj == QStringLiteral("własna 0444")) {
        QVERIFY(::chmod(QFile::encodeName(m_baza).constData(), 0444) == 0);
    } else if (rodzaj == QLatin1String("innego loginu 0644")) {
        uid_t on = 65534;
        gid_t grupa = 65534;
        OtherLogin(on, grupa); // without a second login the file is given to the uid nobody uses
        QVERIFY(::chown(QFile::encodeName(m_baza).constData(), on, grupa) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_baza).constData(), 0644) == 0);
    } else if (rodzaj == QLatin1String("obcy dziennik")) {
        QVERIFY(KonserwacjaDziennikObcy(m_baza, sciezka(QStringLiteral("inna.db"))));
    } else if (rodzaj == QLatin1String("dysk tylko do odczytu")) {
        const QString punkt = sciezka(QStringLiteral("dysk"));
        QVERIFY(QDir().mkpath(punkt));
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), firma, punkt}) != 0)
            QSKIP("bind mounts are not allowed here: no read-only disk can be made");
        zamontowany = punkt;
        QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), punkt}),
                 0);
        baza = QDir(punkt).filePath(QStringLiteral("Firma.mdb"));
    }
    if (rodzaj == QLatin1String("folder tylko do odczytu") || rodzaj == QLatin1String("obcy dziennik"))
        QVERIFY(::chmod(QFile::encodeName(firma).constData(), 0555) == 0);
    const QStringList byly = wszystkie(firma);
    const QByteArray skrot = KonserwacjaSkrot(m_baza);
    bool wynik = false;
    bool tylkoOdczyt = false;
    qint64 wiersze = -1;
    bool polaczonaTylkoDoOdczytu = false;
    RunAsAnotherUser(m_dir->path(), [&] {
        QString haslo;
        QString uzytkownik;
        wynik = BaseCheck(baza, haslo, tylkoOdczyt, uzytkownik, false, true, true);
        if (wynik && BaseConnect(baza, haslo, tylkoOdczyt)) {
            polaczonaTylkoDoOdczytu = BazaTylkoOdczyt;
            wiersze =
                BazaDatabase.OpenRecordset(QStringLiteral("SELECT count(*) FROM kvtest"), jet::dbOpenSnapshot)
                    .Fields(0)
                    .Value()
                    .toLongLong();
        }
        BaseDisconnect();
    });
    QVERIFY(::chmod(QFile::encodeName(firma).constData(), 0755) == 0);
    QStringList bledy;
    for (qsizetype i = 0; i < m_bledy.size(); ++i)
        bledy << m_bledy.at(i) + QLatin1Char(' ') + QString::number(m_numery.at(i));
    QVERIFY2(wynik, qPrintable(bledy.join(QLatin1String(", ")) + QLatin1Char(' ') + teksty().join('|')));
    QVERIFY(tylkoOdczyt);
    QVERIFY(polaczonaTylkoDoOdczytu);
    QCOMPARE(wiersze, 2000LL);
    if (numer == 0) {
        QVERIFY2(m_bledy.isEmpty(), qPrintable(bledy.join(QLatin1String(", "))));
        QCOMPARE(teksty().size(), 1);
        const QString t = teksty().first();
        QVERIFY2(t.contains(QStringLiteral("tylko do odczytu")) && t.contains(przyczyna), qPrintable(t));
        if (rodzaj == QLatin1String("dysk tylko do odczytu"))
            QVERIFY2(!t.contains(QStringLiteral("zdejmij atrybut")), qPrintable(t));
    } else {
        QCOMPARE(m_numery, QList<long>{numer});
        QVERIFY2(teksty().isEmpty(), qPrintable(teksty().join('|')));
    }
    QCOMPARE(wszystkie(firma), byly);
    QCOMPARE(KonserwacjaSkrot(m_baza), skrot);
}

QTEST_MAIN(TestModSysOdmowy)
#include "tst_ModSysOdmowy.moc"
