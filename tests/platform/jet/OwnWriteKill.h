// A session of this layer killed inside its own write of the register's file: a checkpoint or a rollback
// torn right after its first write into the file.
#pragma once

#include "JetMaintenanceFixture.h"
#include "KillAfterWrite.h"
#include "jet/files/JetOriginRecord.h"

#include <QtTest>

class OwnWriteFixture : public JetMaintenanceFixture
{
protected:
    // The items where the condition holds, read by the layer.
    static qint64 count(const QString& p, const char* where)
    {
        Database db = DBEngine::OpenDatabase(p, false, true);
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT count(*) FROM kvkar WHERE ") + QLatin1String(where), dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    static struct timespec mtimeOf(const QString& p)
    {
        struct stat st = {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_mtim;
    }

    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    static void setMtime(const QString& p, const struct timespec& t)
    {
        const struct timespec times[2] = {t, t};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0), 0);
    }

    // A copy with its times kept, as cp -p and cp -a make it.
    static void copyKeepingTimes(const QString& from, const QString& to)
    {
        QFile::remove(to);
        QVERIFY(QFile::copy(from, to));
        setMtime(to, mtimeOf(from));
    }

    // The register with its log and lock file copied with their times kept (cp -a) into another folder,
    // there as on another disk: the record's device and inode are not the copy's. Gives the copy.
    QString copiedToAnotherDisk(const QString& p)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("inny dysk"));
        const QString q = path(QStringLiteral("inny dysk/") + QFileInfo(p).fileName());
        for (const char* s : {"", "-wal", "-journal", ".lck"})
            if (QFileInfo::exists(p + QLatin1String(s)))
                copyKeepingTimes(p + QLatin1String(s), q + QLatin1String(s));
        QByteArray record = contents(q + QStringLiteral(".lck"));
        const qsizetype file = detail::lockFileMark().size() + detail::kFileLineAt;
        if (record.size() < detail::lockFileMark().size() + detail::kOriginRecordSize)
            return QString();
        for (const qsizetype at : {file + 4, file + 21}) {
            const quint64 v = record.mid(at, 16).toULongLong(nullptr, 16) + 77;
            record.replace(at, 16, QByteArray::number(v, 16).rightJustified(16, '0'));
        }
        write(q + QStringLiteral(".lck"), record);
        return q;
    }

    // The register's own log left by a session of this layer killed inside its own write of the file,
    // right after the first write into it, the file then newer than the record's state: a checkpoint of
    // its -wal (the items up to upTo changed in one statement), or with journal the rollback of a
    // transaction whose pages reached the file.
    static void killedInOwnWrite(const QString& p, bool journal = false, int upTo = 5)
    {
        const QByteArray name = QFile::encodeName(p);
        const struct timespec before = mtimeOf(p);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FileLock lock;
            sqlite3* db = layerSession(name, lock);
            const QByteArray work =
                journal
                    ? QByteArray("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN;"
                                 "UPDATE kvkar SET Uwagi = 'w wycofaniu';")
                    : "PRAGMA wal_autocheckpoint = 0; UPDATE kvkar SET Uwagi = 'w punkcie' WHERE indkvi <= " +
                          QByteArray::number(upTo) + ';';
            if (sqlite3_exec(db, work.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(4);
            ::usleep(20000); // the file's time moves past the recorded one
            struct stat st;
            if (::stat(name.constData(), &st) != 0)
                ::_exit(5);
            killafterwrite::armFor(st);
            sqlite3_exec(db, journal ? "ROLLBACK" : "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                         nullptr);
            ::_exit(6);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status)));
        const struct timespec after = mtimeOf(p);
        QVERIFY(after.tv_sec != before.tv_sec || after.tv_nsec != before.tv_nsec);
        QVERIFY(QFileInfo(p + (journal ? QStringLiteral("-journal") : QStringLiteral("-wal"))).size() > 0);
    }
};
