// Every record of the logs' origin this program ever wrote is read, and its register's own crash log applied
// as the version that wrote it would have applied it. The fixtures in data/zapis-v2 and data/zapis-v3 were
// left by the two versions before this one (the first writes the format "zapis v2", the second "zapis v3"):
// a register made by the creator tool, 40 items saved and closed, then a session that added three items,
// changed one and deleted one, killed with -9, its -wal, shared memory and lock file beside it. "czas" holds
// the register's modification time in nanoseconds as its record names it: git keeps no times, so the test
// lays the register down with it.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include "jet/files/JetOriginRecord.h"

namespace {

using detail::LogOrigin;

const char* const kData = DZ_ORIGIN_DATA;

void setMtimeNs(const QString& p, qint64 ns)
{
    const struct timespec t = {time_t(ns / 1000000000), long(ns % 1000000000)};
    const struct timespec times[2] = {t, t};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0), 0);
}

QByteArray recordOf(const QString& p)
{
    QFile f(p + QStringLiteral(".lck"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().mid(detail::lockFileMark().size()) : QByteArray();
}

} // namespace

class TestJetOriginFormats : public JetMaintenanceFixture
{
    Q_OBJECT

    // The fixture of an earlier version laid down in a folder of its own, as it lay: the register with the
    // time its record names (moved on by shift nanoseconds). Gives the register's path.
    QString laidDown(const QString& version, qint64 shift = 0)
    {
        const QString from = QLatin1String(kData) + QStringLiteral("/zapis-") + version;
        const QString folder = path(QStringLiteral("wersja %1 %2").arg(version).arg(++m_n));
        if (!QDir().mkpath(folder))
            return QString();
        for (const char* s : {"", "-wal", "-shm", ".lck"})
            if (!QFile::copy(from + QStringLiteral("/Rejestr.mdb") + QLatin1String(s),
                             folder + QStringLiteral("/Rejestr.mdb") + QLatin1String(s)))
                return QString();
        const QString p = folder + QStringLiteral("/Rejestr.mdb");
        for (const char* s : {"", "-wal", "-shm", ".lck"})
            QFile::setPermissions(p + QLatin1String(s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        const QByteArray ns = contents(from + QStringLiteral("/czas")).trimmed();
        bool ok = false;
        const qint64 mtime = ns.toLongLong(&ok);
        if (!ok)
            return QString();
        setMtimeNs(p, mtime + shift);
        return p;
    }

    static qint64 count(const QString& p, const char* where)
    {
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT count(*) FROM kvkar WHERE ") + QLatin1String(where), dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    // The record as the first format wrote it (no format line; a header standing alone as its own previous
    // one; the file named by device, inode, size and time), made of this format's record of the same log.
    static QByteArray firstFormat(const QByteArray& record)
    {
        const QByteArray wal = record.mid(9, 134);
        const QByteArray current = wal.mid(69, 64);
        const QByteArray previous = wal.mid(4, 64) == QByteArray(64, '-') ? current : wal.mid(4, 64);
        const QByteArray file = record.mid(detail::kFileLineAt, 71);
        return "wal " + previous + ' ' + current + '\n' + QByteArray(70, '\0') + file + '\n';
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DBEngine::SetLogQuestion({});
    }

    void earlierVersionsCrashLog_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<bool>("own");
        QTest::newRow("zapis v2") << QStringLiteral("v2") << qint64(0) << true;
        QTest::newRow("zapis v3") << QStringLiteral("v3") << qint64(0) << true;
        // Its time no longer the one recorded: that version took the file for another content; the digest
        // the later one recorded shows the content is the same.
        QTest::newRow("zapis v2, czas pliku inny") << QStringLiteral("v2") << qint64(1000000000) << false;
        QTest::newRow("zapis v3, czas pliku inny, ta sama treść")
            << QStringLiteral("v3") << qint64(1000000000) << true;
    }

    // The register opened through the program's own route with no one to ask: its own crash log is applied
    // (every item, as plain SQLite reads the file with it, and no question), or set aside where that version
    // would have set it aside.
    void earlierVersionsCrashLog()
    {
        QFETCH(QString, version);
        QFETCH(qint64, shift);
        QFETCH(bool, own);
        const QString p = laidDown(version, shift);
        QVERIFY(!p.isEmpty());
        const QString wal = p + QStringLiteral("-wal");
        const qint64 with = plainRows(p, QStringLiteral("-wal"), true);
        const qint64 alone = plainRows(p, QStringLiteral("-wal"), false);
        QCOMPARE(with, 42);
        QCOMPARE(alone, 40);
        // No one to ask (initTestCase): a log of unknown origin would be set aside.
        DBEngine::TakeSetAsideLogs();
        DBEngine::OpenDatabase(p).Close();
        const QList<SetAsideLog> aside = DBEngine::TakeSetAsideLogs();
        if (!own) {
            QCOMPARE(aside.size(), 1);
            QCOMPARE(aside.first().why, LogAside::Earlier);
            QCOMPARE(rows(p), alone);
            return;
        }
        QVERIFY(aside.isEmpty());
        QVERIFY(DBEngine::TakeAppliedLogs().isEmpty()); // the own log is applied without a word
        QCOMPARE(rows(p), with);
        QCOMPARE(count(p, "Nazwa LIKE 'Po awarii*'"), 3);
        QCOMPARE(count(p, "Nazwa = 'Stary 7'"), 0);
        QCOMPARE(count(p, "Uwagi = 'zmieniona w dzienniku'"), 1);
    }

    // The record converted in place by this version's first write names what it named: the same log, the
    // same verdict, before and after; the work of a session of this version after it survives a kill.
    void convertedInPlace_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("shift");
        QTest::newRow("zapis bez wiersza formatu") << QStringLiteral("v0") << qint64(0);
        QTest::newRow("zapis bez wiersza formatu, czas pliku inny")
            << QStringLiteral("v0") << qint64(1000000000);
        QTest::newRow("zapis v2") << QStringLiteral("v2") << qint64(0);
        QTest::newRow("zapis v2, czas pliku inny") << QStringLiteral("v2") << qint64(1000000000);
        QTest::newRow("zapis v3") << QStringLiteral("v3") << qint64(0);
    }

    void convertedInPlace()
    {
        QFETCH(QString, version);
        QFETCH(qint64, shift);
        QString p;
        if (version == QLatin1String("v0")) {
            // The first format (before the format line) made of this version's record of a killed session.
            p = filledDb();
            killedSession(p, "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 1)");
            const QByteArray old = firstFormat(recordOf(p));
            QFile lck(p + QStringLiteral(".lck"));
            QVERIFY(lck.open(QIODevice::WriteOnly));
            QCOMPARE(lck.write(detail::lockFileMark() + old), qint64(detail::lockFileMark().size() + 276));
            lck.close();
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(p).constData(), &st), 0);
            setMtimeNs(p, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec + shift);
        } else {
            p = laidDown(version, shift);
        }
        QVERIFY(!p.isEmpty());
        const LogOrigin before = detail::logOrigin(p, QStringLiteral("-wal"));
        QCOMPARE(int(before), int(shift == 0 ? LogOrigin::Own : LogOrigin::Earlier));
        const int fd = detail::openRecord(QFile::encodeName(p + QStringLiteral(".lck")).constData());
        QVERIFY(fd >= 0);
        ::close(fd);
        const QByteArray record = recordOf(p);
        QVERIFY(record.startsWith("zapis v4\n"));
        QCOMPARE(record.size(), detail::kOriginRecordSize);
        QCOMPARE(int(detail::logOrigin(p, QStringLiteral("-wal"))), int(before));
        if (shift != 0)
            return;
        // The log applied, and a session of this version killed after more work: its log is the file's own.
        DBEngine::OpenDatabase(p).Close();
        const qint64 now = rows(p);
        killedSession(p, version == QLatin1String("v0")
                             ? "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Nowa', 1)"
                             : "INSERT INTO kvkar (Nazwa, Ilosc, Indrkv, Indpra) VALUES ('Nowa', 1, 1, 1)");
        QCOMPARE(int(detail::logOrigin(p, QStringLiteral("-wal"))), int(LogOrigin::Own));
        QCOMPARE(rows(p), now + 1);
    }

    // A record of a later format is not this version's to write over: its log is of unknown origin here, and
    // a connection of this version leaves its bytes as they are.
    void laterFormatLeftAlone()
    {
        const QString p = filledDb();
        killedSession(p, "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1)");
        QByteArray later = recordOf(p);
        later.replace(0, 9, "zapis v5\n");
        later += QByteArray("dalszy wiersz\n");
        const QString lck = p + QStringLiteral(".lck");
        QFile f(lck);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(detail::lockFileMark() + later) > 0);
        f.close();
        QCOMPARE(int(detail::logOrigin(p, QStringLiteral("-wal"))), int(LogOrigin::Unknown));
        QCOMPARE(detail::openRecord(QFile::encodeName(lck).constData()), -1);
        QCOMPARE(recordOf(p), later);
    }
};

QTEST_GUILESS_MAIN(TestJetOriginFormats)
#include "tst_JetOriginFormats.moc"
