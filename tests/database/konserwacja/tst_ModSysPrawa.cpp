// A register shared by two logins through a third group, in folders of that group without the setgid bit:
// every maintenance command run by one of them leaves the register (and every copy of it) with its owner,
// group and mode, so the other one opens it read-write afterwards; where the group cannot be given (the
// login is no member of it) the command's message says so.
#include "PlikBazyFixture.h"
#include "jet/files/FileLock.h"
#include "jet/files/JetLogOrigin.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct stat statOf(const QString& p)
{
    struct stat st = {};
    ::stat(QFile::encodeName(p).constData(), &st);
    return st;
}

// Who runs the command: she, the register's owner (a member of the shared group), she without that group,
// or an administrator (root).
enum class Kto { Ona, OnaBezGrupy, Administrator };

} // namespace

class TestModSysPrawa : public PlikBazyFixture
{
    Q_OBJECT

    SharedLogins m_loginy;
    static constexpr mode_t kTryb = 0660;

    template <typename F> void jako(Kto kto, F&& f)
    {
        if (kto == Kto::Administrator)
            f();
        else if (kto == Kto::Ona)
            RunAsLoginOf(m_loginy.her, m_loginy.herGroup, {m_loginy.shared}, f);
        else
            RunAsLoginOf(m_loginy.her, m_loginy.herGroup, {}, f);
    }

    // A folder of the shared group the register's owner may also write without being its member (hers).
    void wspolny(const QString& folder)
    {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chown(QFile::encodeName(folder).constData(), m_loginy.her, m_loginy.shared) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0770) == 0);
    }

    // A file as the faulty version left it: hers, in her own group, private.
    void wJejGrupie(const QString& plik)
    {
        QVERIFY(::chown(QFile::encodeName(plik).constData(), m_loginy.her, m_loginy.herGroup) == 0);
        QVERIFY(::chmod(QFile::encodeName(plik).constData(), 0600) == 0);
    }

    // Her session on the register killed after a commit that stays in its log (the register's own log).
    void jejAwaria()
    {
        jako(Kto::Ona, [&] {
            const QByteArray nazwa = QFile::encodeName(m_baza);
            const pid_t dziecko = ::fork();
            QVERIFY(dziecko >= 0);
            if (dziecko == 0) {
                ::alarm(60);
                jet::FileLock blokada;
                if (!blokada.acquire(m_baza, jet::FileLock::Shared))
                    ::_exit(2);
                jet::detail::useLogOrigin();
                sqlite3* db = nullptr;
                if (sqlite3_open(nazwa.constData(), &db) != SQLITE_OK ||
                    sqlite3_exec(db,
                                 "PRAGMA wal_autocheckpoint = 0; INSERT INTO kvtest (tekst) SELECT 'jej ' || "
                                 "id FROM kvtest WHERE id <= 40;",
                                 nullptr, nullptr, nullptr) != SQLITE_OK)
                    ::_exit(3);
                ::kill(::getpid(), SIGKILL);
                ::_exit(4);
            }
            int stan = 0;
            QCOMPARE(::waitpid(dziecko, &stan, 0), dziecko);
            QVERIFY(WIFSIGNALED(stan));
        });
        QVERIFY(QFileInfo(m_baza + QStringLiteral("-wal")).size() > 0);
    }

    // The command run as the one who runs it, as the program runs it: with the register open, or closed
    // for compacting and the archive copy (their callers close it), or (the repair of a file that failed to
    // open) never opened. Gives its result files, each checked to be a new file.
    QStringList uruchom(const QString& polecenie, Kto kto)
    {
        const QString zapis = sciezka(QStringLiteral("zapis"));
        QStringList pliki{m_baza};
        if (polecenie.startsWith(QLatin1String("Napraw")))
            pliki << QString(); // the original kept beside it, named by the repair
        else if (polecenie == QStringLiteral("Utwórz kopię"))
            pliki = QStringList{QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb"))};
        else if (polecenie == QLatin1String("Zapisz jako"))
            pliki = QStringList{QDir(zapis).filePath(QStringLiteral("Nowa.mdb"))};
        // The copy to restore from: root's, readable by all, of another group and mode than the register.
        if (polecenie == QStringLiteral("Otwórz kopię"))
            KonserwacjaBaza(QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")), 100);
        QList<ino_t> byly;
        for (const QString& plik : std::as_const(pliki))
            byly << statOf(plik).st_ino;
        jako(kto, [&] {
            if (polecenie == QLatin1String("Napraw pliku")) {
                m_desktop->msgAnswers = {MsgAnswer::Yes};
                BaseReapirPlik(m_baza, false);
                return;
            }
            const bool otwarta =
                polecenie != QLatin1String("Defragmentuj") && polecenie != QStringLiteral("Utwórz kopię");
            if (otwarta)
                otworz(m_baza);
            m_desktop->msgAnswers = {MsgAnswer::Yes}; // a file to be replaced: replaced
            ::polecenie(polecenie, m_cmb, *m_desktop, m_baza,
                        polecenie == QStringLiteral("Otwórz kopię") ? m_archiwum : zapis);
            BaseDisconnect();
        });
        if (pliki.size() == 2)
            pliki.last() = jedynaKopia(m_baza);
        for (qsizetype i = 0; i < pliki.size(); ++i)
            if (pliki.at(i).isEmpty() || statOf(pliki.at(i)).st_ino == byly.at(i))
                qWarning() << "not made anew:" << pliki.at(i) << teksty();
        for (qsizetype i = 0; i < pliki.size(); ++i)
            if (pliki.at(i).isEmpty() || statOf(pliki.at(i)).st_ino == byly.at(i))
                return {};
        return pliki;
    }

    // The other login opens the register to be written (not read-only) and writes a row into it.
    bool onZapisuje(const QString& plik)
    {
        bool wynik = false;
        RunAsLoginOf(m_loginy.his, m_loginy.hisGroup, {m_loginy.shared}, [&] {
            ErrInfo blad;
            wynik = BaseConnect(plik, QString(), false, false, &blad) && !BazaTylkoOdczyt;
            if (wynik) {
                try {
                    BazaDatabase.Execute(QStringLiteral("INSERT INTO kvtest (tekst) VALUES ('jego')"));
                } catch (...) {
                    qWarning() << ErrCurrent().Number << ErrCurrent().Description;
                    wynik = false;
                }
            } else {
                qWarning() << plik << blad.Number << blad.Description;
            }
            BaseDisconnect();
        });
        return wynik;
    }

private slots:
    void initTestCase()
    {
        pakiet();
        if (!MakeSharedLogins(m_loginy))
            QSKIP("no two logins with groups of their own and a shared group on this machine (not root, or "
                  "useradd/groupadd refused)");
    }

    // Her register of the shared group (0660), in folders of that group, the database folder, the work
    // folder and the copy folder alike.
    void init()
    {
        ustaw();
        if (!OthersReach(m_dir->path()))
            QSKIP("the test folder lies under a folder other logins cannot search (a private checkout)");
        BaseDisconnect();
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        for (const QString& f :
             {sciezka(QStringLiteral("Firma")), m_robocze, m_archiwum, sciezka(QStringLiteral("zapis"))})
            wspolny(f);
        QVERIFY(!QFileInfo::exists(jet::FileLock::lockPathFor(m_baza)));
        QVERIFY(::chown(QFile::encodeName(m_baza).constData(), m_loginy.her, m_loginy.shared) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_baza).constData(), kTryb) == 0);
    }
    void cleanup() { sprzataj(); }

    void wlasciwosciZachowane_data()
    {
        QTest::addColumn<QString>("polecenie");
        QTest::addColumn<int>("kto");
        QTest::addColumn<bool>("awaria");       // her session killed before, its log beside the register
        QTest::addColumn<bool>("wczesniejszy"); // the file the command writes is there, in her group, private
        QTest::addColumn<int>("wynik"); // the result checked: the file made (0), the kept original (1)
        QTest::addColumn<bool>("obok"); // the log and the lock file beside it, instead of the file
        const int ona = int(Kto::Ona);
        const int admin = int(Kto::Administrator);
        QTest::newRow("Napraw") << "Napraw" << ona << false << false << 0 << false;
        QTest::newRow("Napraw: kopia sprzed naprawy") << "Napraw" << ona << false << false << 1 << false;
        QTest::newRow("Napraw po jej awarii: dziennik i blokada kopii sprzed naprawy")
            << "Napraw pliku" << ona << true << false << 1 << true;
        QTest::newRow("Defragmentuj") << "Defragmentuj" << ona << false << false << 0 << false;
        QTest::newRow("Utwórz kopię") << "Utwórz kopię" << ona << false << false << 0 << false;
        QTest::newRow("Utwórz kopię w miejsce kopii w jej grupie")
            << "Utwórz kopię" << ona << false << true << 0 << false;
        QTest::newRow("Otwórz kopię") << "Otwórz kopię" << ona << false << false << 0 << false;
        QTest::newRow("Zapisz jako") << "Zapisz jako" << ona << false << false << 0 << false;
        QTest::newRow("Zapisz jako w miejsce pliku w jej grupie")
            << "Zapisz jako" << ona << false << true << 0 << false;
        QTest::newRow("Utwórz kopię, administrator")
            << "Utwórz kopię" << admin << false << false << 0 << false;
        QTest::newRow("Zapisz jako, administrator") << "Zapisz jako" << admin << false << false << 0 << false;
    }

    // Whoever runs the command, the register it leaves, the original the repair keeps beside it (with its
    // log and the lock file that records it as its own) and every copy are hers, of the shared group, with
    // the register's mode (the lock file with read and write for the group); the other login then opens
    // each read-write. Nothing says otherwise.
    void wlasciwosciZachowane()
    {
        QFETCH(QString, polecenie);
        QFETCH(int, kto);
        QFETCH(bool, awaria);
        QFETCH(bool, wczesniejszy);
        QFETCH(int, wynik);
        QFETCH(bool, obok);
        if (awaria)
            jejAwaria();
        if (wczesniejszy) {
            wJejGrupie(KonserwacjaBaza(polecenie == QLatin1String("Zapisz jako")
                                           ? sciezka(QStringLiteral("zapis/Nowa.mdb"))
                                           : QDir(m_archiwum).filePath(QStringLiteral("Kopia Firma.mdb")),
                                       10));
        }
        const QStringList pliki = uruchom(polecenie, Kto(kto));
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
        QVERIFY(wynik < pliki.size());
        const QString plik = pliki.at(wynik);
        const QString dziennik = plik + QStringLiteral("-wal");
        const QString blokada = jet::FileLock::lockPathFor(plik);
        // The original kept as found: with her log, and the lock file that records it as its own.
        if (obok)
            QVERIFY(QFileInfo(dziennik).size() > 0 && QFileInfo::exists(blokada));
        for (const QString& f : obok ? QStringList{dziennik, blokada} : QStringList{plik}) {
            const struct stat st = statOf(f);
            const mode_t tryb = f == blokada ? st.st_mode & kTryb : st.st_mode & 07777;
            QVERIFY2(st.st_uid == m_loginy.her && st.st_gid == m_loginy.shared && tryb == kTryb,
                     qPrintable(QStringLiteral("%1: %2:%3 %4")
                                    .arg(f)
                                    .arg(st.st_uid)
                                    .arg(st.st_gid)
                                    .arg(st.st_mode & 07777, 0, 8)));
        }
        for (const QString& t : teksty())
            QVERIFY2(!t.contains(QStringLiteral("zamiast do grupy")), qPrintable(t));
        QVERIFY(onZapisuje(plik));
    }

    // An administrator who opens her register leaves beside it only files of hers, of the shared group, that
    // she and her group may write: the lock file that records its logs is given to her as SQLite gives her
    // the logs and their shared memory.
    void plikiObokAdministratora()
    {
        QVERIFY(BaseConnect(m_baza, QString()));
        BazaDatabase.Execute(QStringLiteral("INSERT INTO kvtest (tekst) VALUES ('administratora')"));
        for (const QString& f : {jet::FileLock::lockPathFor(m_baza), m_baza + QStringLiteral("-wal"),
                                 m_baza + QStringLiteral("-shm")}) {
            const struct stat st = statOf(f);
            QVERIFY2(QFileInfo::exists(f) && st.st_uid == m_loginy.her && st.st_gid == m_loginy.shared &&
                         (st.st_mode & kTryb) == kTryb,
                     qPrintable(QStringLiteral("%1: %2:%3 %4")
                                    .arg(f)
                                    .arg(st.st_uid)
                                    .arg(st.st_gid)
                                    .arg(st.st_mode & 07777, 0, 8)));
        }
        BaseDisconnect();
        QVERIFY(onZapisuje(m_baza));
    }

    void grupaNiedostepna_data()
    {
        QTest::addColumn<QString>("polecenie");
        for (const char* p : {"Napraw", "Defragmentuj", "Utwórz kopię", "Otwórz kopię", "Zapisz jako"})
            QTest::newRow(p) << QString::fromUtf8(p);
    }

    // She owns the register of a group she is no member of: the file the command leaves stays hers and
    // keeps the mode, but takes her own group, and the command's message says so, naming both groups.
    void grupaNiedostepna()
    {
        QFETCH(QString, polecenie);
        const QStringList pliki = uruchom(polecenie, Kto::OnaBezGrupy);
        QVERIFY2(m_bledy.isEmpty(), qPrintable(m_bledy.join(' ')));
        QVERIFY(!pliki.isEmpty());
        const QString jej = QString::fromLocal8Bit(::getgrgid(m_loginy.herGroup)->gr_name);
        const QString wspolna = QString::fromLocal8Bit(::getgrgid(m_loginy.shared)->gr_name);
        const QString wszystkie = teksty().join(QLatin1Char('\n'));
        for (const QString& plik : pliki) {
            const struct stat st = statOf(plik);
            QCOMPARE(st.st_uid, m_loginy.her);
            QCOMPARE(st.st_gid, m_loginy.herGroup);
            QCOMPARE(st.st_mode & 07777, kTryb);
            QVERIFY2(
                wszystkie.contains(QStringLiteral(" Plik %1 należy do grupy %2 zamiast do grupy bazy %3: nie "
                                                  "należysz do grupy %3, więc nie możesz nadać jej plikowi.")
                                       .arg(QDir::toNativeSeparators(plik), jej, wspolna)),
                qPrintable(wszystkie));
        }
    }
};

QTEST_MAIN(TestModSysPrawa)
#include "tst_ModSysPrawa.moc"
