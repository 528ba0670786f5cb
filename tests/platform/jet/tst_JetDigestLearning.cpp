// The digest of a register's content, known only with a witness that the content did not change since, and
// learned where it is not known, for registers over the megabyte a register the program makes starts
// with: a torn write of the program's own checkpoint is then decided by the content for registers of any
// size and age, wherever the folder went: every row of the interrupted statement, or none.
#include "OwnWriteKill.h"

#include "jet/files/JetDigestLearning.h"
#include "jet/files/JetOriginRecord.h"

namespace {

using detail::LogOrigin;

// The statement the killed checkpoint writes: the first hundred items, spread over a few pages.
constexpr int kChanged = 100;

} // namespace

class TestJetDigestLearning : public OwnWriteFixture
{
    Q_OBJECT

    QString m_large;

    // A register of a few megabytes copied as a tool other than the program copies it: a new inode and
    // times, its digest known to no one.
    QString foreignCopy()
    {
        if (m_large.isEmpty())
            m_large = filledDb(QString(), 16000);
        const QString p = path(QStringLiteral("duża%1.mdb").arg(++m_n));
        return QFile::copy(m_large, p) ? p : QString();
    }

    // The folder of the register copied as cp -r copies it: every file beside it too, each with a new
    // inode and time. Gives the copy.
    QString copiedFolder(const QString& p)
    {
        const QString folder = path(QStringLiteral("kopia folderu %1").arg(++m_n));
        if (!QDir().mkpath(folder))
            return QString();
        const QString q = folder + QLatin1Char('/') + QFileInfo(p).fileName();
        QTest::qSleep(20);
        for (const char* s : {"", "-wal", "-shm", "-journal", ".lck"})
            if (QFileInfo::exists(p + QLatin1String(s)) &&
                !QFile::copy(p + QLatin1String(s), q + QLatin1String(s)))
                return QString();
        return q;
    }

    static void damageFreeTail(const QString& p)
    {
        // A byte of the file's last page, which the items' deletion left free: SQLite reads past it.
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 at = f.size() - 100;
        QVERIFY(f.seek(at));
        const QByteArray b = f.read(1);
        QVERIFY(f.seek(at));
        QCOMPARE(f.write(QByteArray(1, char(b.at(0) ^ 0x5a))), qint64(1));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DBEngine::SetLogQuestion({});
    }

    void tornCheckpoint_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<bool>("own");
        QTest::newRow("treść nieznana, potem cp -a na inny dysk") << QStringLiteral("inny dysk") << true;
        QTest::newRow("treść nieznana, potem cp -r") << QStringLiteral("cp -r") << true;
        QTest::newRow("treść nieznana, zegar cofnięty") << QStringLiteral("zegar") << true;
        QTest::newRow("zamknięta przez program, potem cp -a na inny dysk")
            << QStringLiteral("zamknięta, inny dysk") << true;
        QTest::newRow("uszkodzona z zachowanym czasem, na miejscu") << QStringLiteral("uszkodzona") << true;
        QTest::newRow("kopia zapasowa sprzed pracy programu, przez cp na miejscu")
            << QStringLiteral("cp") << false;
        QTest::newRow("treść nieznana, wycofanie (-journal), potem cp -a na inny dysk")
            << QStringLiteral("wycofanie, inny dysk") << true;
    }

    // A register over a megabyte whose session was killed inside its own checkpoint (or rollback) right
    // after its first write into the file, which then holds part of one statement: opened with no one to
    // ask, it shows every row of that statement (its own log applied, on any device and whatever the
    // clock says) or none (a backup put back, its log aside), never a part.
    void tornCheckpoint()
    {
        QFETCH(QString, made);
        QFETCH(bool, own);
        QString p = foreignCopy();
        QVERIFY(!p.isEmpty());
        QVERIFY(QFileInfo(p).size() > 2 * (1 << 20));
        const QString backup = path(QStringLiteral("zapas%1.mdb").arg(++m_n));
        QVERIFY(QFile::copy(p, backup));
        if (made.startsWith(QLatin1String("zamknięta")) || made == QLatin1String("uszkodzona") ||
            made == QLatin1String("cp")) {
            // The program's own session, closed cleanly, its work far from the pages the killed one writes:
            // its lock file is gone, the content known.
            DBEngine::OpenDatabase(p).Execute(
                QStringLiteral("UPDATE kvkar SET Ilosc = 2 WHERE indkvi BETWEEN 5000 AND 5020"));
            QVERIFY(!QFileInfo::exists(p + QStringLiteral(".lck")));
        }
        if (made == QLatin1String("uszkodzona"))
            keepingTime(p, [&] { damageFreeTail(p); });
        const bool journal = made.startsWith(QLatin1String("wycofanie"));
        killedInOwnWrite(p, journal, kChanged);
        const QString suffix = journal ? QStringLiteral("-journal") : QStringLiteral("-wal");
        const char* const mark = journal ? "Uwagi = 'w wycofaniu'" : "Uwagi = 'w punkcie'";
        // The file alone holds part of the statement.
        const qint64 torn = plainRows(p, suffix, false, mark);
        QVERIFY2(torn > 0 && torn < (journal ? 8000 : kChanged), qPrintable(QString::number(torn)));
        if (made.endsWith(QLatin1String("inny dysk"))) {
            p = copiedToAnotherDisk(p);
            QVERIFY(!p.isEmpty());
        } else if (made == QLatin1String("cp -r")) {
            p = copiedFolder(p);
            QVERIFY(!p.isEmpty());
        } else if (made == QLatin1String("zegar")) {
            setMtime(p, {mtimeOf(p).tv_sec - 3600, 0});
        } else if (made == QLatin1String("cp")) {
            write(p, contents(backup));
        }
        QCOMPARE(int(detail::logOrigin(p, suffix)), int(own ? LogOrigin::Own : LogOrigin::Earlier));
        const qint64 with = plainRows(p, suffix, true, mark);
        const qint64 through = plainRows(p, suffix, true);
        const qint64 alone = plainRows(p, suffix, false);
        DBEngine::TakeSetAsideLogs();
        DBEngine::OpenDatabase(p).Close();
        QCOMPARE(DBEngine::TakeSetAsideLogs().size(), own ? 0 : 1);
        if (own) {
            QCOMPARE(with, journal ? 0 : kChanged);
            QCOMPARE(count(p, mark), with);
            QCOMPARE(rows(p), through);
        } else {
            QCOMPARE(count(p, mark), 0);
            QCOMPARE(rows(p), alone);
        }
    }

    // A register copied by another tool learns its digest once, in the background of its first session
    // that writes; the program's sessions after it, each closed cleanly (no lock file left), know it: their
    // checkpoint reads what it writes, not the file.
    void learnedOnceKeptAcrossCleanClose()
    {
        const QString p = foreignCopy();
        QVERIFY(!p.isEmpty());
        const qint64 size = QFileInfo(p).size();
        const auto session = [&p](int n) {
            const qint64 before = ProcessIo("rchar");
            Database db = DBEngine::OpenDatabase(p);
            db.Execute(QStringLiteral("UPDATE kvkar SET Ilosc = ? WHERE indkvi <= 20"), {n});
            db.Close();
            return ProcessIo("rchar") - before;
        };
        const qint64 first = session(2);
        QVERIFY2(first >= size, qPrintable(QStringLiteral("%1 of %2").arg(first).arg(size)));
        QVERIFY(!QFileInfo::exists(p + QStringLiteral(".lck")));
        for (int n = 3; n <= 4; ++n) {
            const qint64 read = session(n);
            QVERIFY2(read < size / 4, qPrintable(QStringLiteral("%1 of %2").arg(read).arg(size)));
        }
    }

    // A route that reads or writes the whole file learns the digest of the file it leaves where it is not
    // known, with its witness.
    void learnedWhereReadWhole_data()
    {
        QTest::addColumn<QString>("route");
        for (const char* r : {"sprawdzenie stron", "kopia", "defragmentacja", "naprawa"})
            QTest::newRow(r) << QString::fromUtf8(r);
    }

    void learnedWhereReadWhole()
    {
        QFETCH(QString, route);
        const QString p = foreignCopy();
        QVERIFY(!p.isEmpty());
        QString result = p;
        if (route == QLatin1String("sprawdzenie stron")) {
            Database db = DBEngine::OpenDatabase(p, false, true);
            QVERIFY(db.CheckPages(60000));
        } else if (route == QLatin1String("kopia")) {
            result = path(QStringLiteral("kopia%1.mdb").arg(++m_n));
            DBEngine::CopyFile(p, result);
        } else if (route == QLatin1String("defragmentacja")) {
            result = path(QStringLiteral("zwarta%1.mdb").arg(++m_n));
            DBEngine::CompactDatabase(p, result);
        } else {
            DBEngine::RepairDatabase(p, {itemTable()});
        }
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(result).constData(), &st), 0);
        QVERIFY(detail::knownDigest(nullptr, QFile::encodeName(result).constData(), st));
    }

    // The digest learned in the background after a session's first -wal header is named in the record
    // (its own line): the session killed after more work, and the folder then copied (new times and
    // inode), its log is still known as the register's own, by the content.
    void learnedDigestNamedInRecord()
    {
        const QString p = foreignCopy();
        QVERIFY(!p.isEmpty());
        const QByteArray name = QFile::encodeName(p);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FileLock lock;
            sqlite3* db = layerSession(name, lock);
            struct stat st;
            if (!runSql(db, "PRAGMA wal_autocheckpoint = 0; INSERT INTO kvkar (Nazwa) VALUES ('Zw1');") ||
                ::stat(name.constData(), &st) != 0 || !detail::awaitLearning(st) ||
                !runSql(db, "INSERT INTO kvkar (Nazwa) VALUES ('Zw2');"))
                ::_exit(4);
            ::kill(::getpid(), SIGKILL);
            ::_exit(5);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status)));
        const QString q = copiedFolder(p);
        QVERIFY(!q.isEmpty());
        QCOMPARE(int(detail::logOrigin(q, QStringLiteral("-wal"))), int(LogOrigin::Own));
        QCOMPARE(count(q, "Nazwa LIKE 'Zw*'"), 2);
    }

    // What a read of the whole file learns counts only where the file did not change while it was read.
    void changedWhileReadNotKept()
    {
        const QString p = filledDb();
        const QByteArray name = QFile::encodeName(p);
        struct stat st;
        QCOMPARE(::stat(name.constData(), &st), 0);
        QFile file(p);
        QVERIFY(file.open(QIODevice::ReadWrite));
        bool written = false;
        const auto read = [&](char* buffer, qint64 n, qint64 at) {
            if (!written) {
                written = true;
                file.seek(4096 + 300);
                file.write("x", 1);
                file.flush();
            }
            file.seek(at);
            const qint64 got = file.read(buffer, n);
            std::fill(buffer + std::max<qint64>(got, 0), buffer + n, '\0');
            return got >= 0;
        };
        QVERIFY(!detail::learnDigest(name.constData(), st, read, st.st_size));
        QCOMPARE(::stat(name.constData(), &st), 0);
        QVERIFY(!detail::knownDigest(nullptr, name.constData(), st));
    }
};

QTEST_GUILESS_MAIN(TestJetDigestLearning)
#include "tst_JetDigestLearning.moc"
