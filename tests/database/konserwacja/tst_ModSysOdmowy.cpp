// The database menu's commands on a register the user may not change: another login's register, the
// user's own read-only register, a register in a folder where no file can be made. Each refusal names
// its true cause, nothing changes the register or its owner, and a failed command leaves no work file.
#include "PlikBazyFixture.h"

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
                            << "BaseCheck" << false << jet::ErrFolderNotWritable;
    QTest::newRow("Zapisz jako") << "Zapisz jako"
                                 << "BaseConnect" << false << jet::ErrFolderNotWritable;
    QTest::newRow("Utwórz kopię") << "Utwórz kopię"
                                  << "BaseArchiw" << false << 0L;
    QTest::newRow("Utwórz kopię, obcy dziennik") << "Utwórz kopię"
                                                 << "BaseArchiw" << true << jet::ErrForeignLogKept;
    QTest::newRow("Zapisz jako, obcy dziennik") << "Zapisz jako"
                                                << "BaseSaveAs" << true << jet::ErrForeignLogKept;
    QTest::newRow("Otwórz, obcy dziennik") << "Otwórz"
                                           << "BaseCheck" << true << jet::ErrForeignLogKept;
}

// A register in a folder where the user cannot make files: the open and the check say so naming the
// folder, as the other commands do, and a copy reads it as it stands; a foreign log beside it is named
// where it lies and never read (the register opens read-only as it stands), and nothing is written into
// the register or beside it.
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
            BaseCheck(m_baza, haslo, tylkoOdczyt, uzytkownik, false, true, true);
            // The connection the program then makes to read it, as it stands.
            otwarta = obcyDziennik && BaseConnect(m_baza, QString(), true);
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
    // Opened again after Zapisz jako as the open does: read-only as it stands.
    if (polecenie == QLatin1String("Zapisz jako"))
        QCOMPARE(otwarta, obcyDziennik);
    QVERIFY(::chmod(QFile::encodeName(firma).constData(), 0755) == 0);
    // With a foreign log the register opens read-only as it stands; without one the folder is refused.
    if (polecenie == QStringLiteral("Otwórz")) {
        QStringList bledy;
        for (qsizetype i = 0; i < m_bledy.size(); ++i)
            bledy << m_bledy.at(i) + QLatin1Char(' ') + QString::number(m_numery.at(i));
        QVERIFY2(otwarta == obcyDziennik, qPrintable(bledy.join(QLatin1String(", "))));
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
    if (numer == 0)
        QCOMPARE(KonserwacjaWiersze(archiwalna), 2000);
    else
        QVERIFY(!QFileInfo::exists(archiwalna));
    const QString kopia = sciezka(QStringLiteral("zapis/Nowa.mdb"));
    if (obcyDziennik || polecenie != QLatin1String("Zapisz jako")) {
        QVERIFY(!QFileInfo::exists(kopia));
        return;
    }
    // The register read as it stands is copied whole; its reopening, refused for the folder, names the
    // copy made and the cause.
    QCOMPARE(KonserwacjaWiersze(kopia), 2000);
    QVERIFY(!teksty().isEmpty());
    QVERIFY2(teksty().last().contains(QDir::toNativeSeparators(kopia)) &&
                 teksty().last().contains(QDir::toNativeSeparators(firma)),
             qPrintable(teksty().last()));
}

// The user's own read-only register with its own unfinished transaction: the check names the cause (the
// file read-only, its journal) and offers Napraw, which reads it as after the rollback and keeps the file
// read-only.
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
    m_desktop->msgAnswers = {MsgAnswer::Yes, MsgAnswer::Yes};
    RunAsAnotherUser(m_dir->path(), [&] {
        QString haslo;
        bool tylkoOdczyt = false;
        QString uzytkownik;
        BaseCheck(goraca, haslo, tylkoOdczyt, uzytkownik, false, true, true);
    });
    QVERIFY(!teksty().isEmpty());
    const QString pytanie = teksty().first();
    QVERIFY2(pytanie.contains(QStringLiteral("tylko do odczytu")) &&
                 pytanie.contains(goraca + QStringLiteral("-journal")) &&
                 pytanie.contains(QStringLiteral("Napraw")),
             qPrintable(pytanie));
    QVERIFY(!numery(QStringLiteral("BaseCheck")).contains(jet::ErrFileLocked));
    QVERIFY(!QFileInfo::exists(goraca + QStringLiteral("-journal")));
    QCOMPARE(statOf(goraca).st_mode & 07777, mode_t(0444));
    QCOMPARE(KonserwacjaWiersze(goraca), 2000);
}

QTEST_MAIN(TestModSysOdmowy)
#include "tst_ModSysOdmowy.moc"
