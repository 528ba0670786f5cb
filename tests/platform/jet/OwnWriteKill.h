// A session of this layer killed inside its own write of the register's file: a checkpoint or a rollback
// torn right after its first write into the file.
#pragma once

#include "JetMaintenanceFixture.h"
#include "jet/files/JetOriginRecord.h"

#include <QtTest>

namespace ownwrite {

// The checkpoint's child: the system calls of SQLite's "unix" VFS that write, wrapped so that the process
// is killed right after the first write into the database file (dev, ino) returns.
struct Target
{
    dev_t dev = 0;
    ino_t ino = 0;
    bool armed = false;
};
inline Target g_target;
inline sqlite3_syscall_ptr g_pwrite = nullptr;
inline sqlite3_syscall_ptr g_pwrite64 = nullptr;
inline sqlite3_syscall_ptr g_write = nullptr;

inline void killAfterWriteTo(int fd)
{
    struct stat st;
    if (g_target.armed && ::fstat(fd, &st) == 0 && st.st_dev == g_target.dev && st.st_ino == g_target.ino)
        ::kill(::getpid(), SIGKILL);
}

inline ssize_t pwriteThenKill(int fd, const void* buf, size_t n, off_t at)
{
    const ssize_t rc =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite)(fd, buf, n, at);
    killAfterWriteTo(fd);
    return rc;
}

inline ssize_t pwrite64ThenKill(int fd, const void* buf, size_t n, off_t at)
{
    const ssize_t rc =
        reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_pwrite64)(fd, buf, n, at);
    killAfterWriteTo(fd);
    return rc;
}

inline ssize_t writeThenKill(int fd, const void* buf, size_t n)
{
    const ssize_t rc = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_write)(fd, buf, n);
    killAfterWriteTo(fd);
    return rc;
}

inline void wrapWrites()
{
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    const auto wrap = [&](const char* name, sqlite3_syscall_ptr& original, sqlite3_syscall_ptr with) {
        original = unix->xGetSystemCall(unix, name);
        if (original)
            unix->xSetSystemCall(unix, name, with);
    };
    wrap("pwrite", g_pwrite, reinterpret_cast<sqlite3_syscall_ptr>(pwriteThenKill));
    wrap("pwrite64", g_pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(pwrite64ThenKill));
    wrap("write", g_write, reinterpret_cast<sqlite3_syscall_ptr>(writeThenKill));
}

} // namespace ownwrite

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
            ownwrite::g_target = {st.st_dev, st.st_ino, true};
            ownwrite::wrapWrites();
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
