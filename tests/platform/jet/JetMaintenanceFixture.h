// What the maintenance tests share: a folder, filled databases and readers of the files beside them.
#pragma once

#include "JetTestDb.h"
#include "TestFileSystem.h"
#include "jet/files/FileLock.h"
#include "jet/files/JetLogOrigin.h"
#include "jet/files/JetOriginCheck.h"
#include "jet/files/JetSideFiles.h"
#include "jet/pages/JetPageFile.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace jet;

// Runs SQL on a plain connection, saying what failed.
inline bool runSql(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        qWarning("%s: %s", sql, message);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

class JetMaintenanceFixture : public QObject
{
protected:
    QTemporaryDir m_dir;
    int m_n = 0;

    QString path(const QString& name) { return m_dir.filePath(name); }

    // A copy of p used elsewhere since: items added to each, then the copy left with its killed session's
    // -wal (25 items added); gives the copy.
    QString twinWithLog(const QString& p)
    {
        const QString twin = path(QStringLiteral("bliźniak%1.mdb").arg(++m_n));
        if (!QFile::copy(p, twin))
            return QString();
        DBEngine::OpenDatabase(twin).Execute(QStringLiteral(
            "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'K' & indkvi, 1 FROM kvkar WHERE indkvi <= 50"));
        DBEngine::OpenDatabase(p).Execute(QStringLiteral(
            "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'R' & indkvi, 1 FROM kvkar WHERE indkvi <= 30"));
        killedSession(twin, "PRAGMA wal_autocheckpoint = 0; INSERT INTO kvkar (Nazwa, Ilosc) "
                            "SELECT 'Zw' || indkvi, 1 FROM kvkar WHERE indkvi <= 25;");
        return twin;
    }

    // Runs a route of the engine on p ("sprawdzenie", "otwarcie", "defragmentacja", "kopia", "zmiana nazwy",
    // else the repair); gives the file the route left the register in and, for the repair, what it named.
    QString runRoute(const QString& name, const QString& p, jet::RepairResult& repaired)
    {
        using namespace jet;
        const QString out = path(QStringLiteral("wynik%1.mdb").arg(++m_n));
        if (name == QLatin1String("sprawdzenie")) {
            Workspace ws = DBEngine::CreateWorkspace();
            ws.InspectDatabase(p).Close();
            ws.Close();
            return p;
        }
        if (name == QLatin1String("otwarcie")) {
            DBEngine::OpenDatabase(p).Close();
            return p;
        }
        if (name == QLatin1String("defragmentacja")) {
            DBEngine::CompactDatabase(p, out);
            return out;
        }
        if (name == QLatin1String("kopia")) {
            DBEngine::CopyDatabase(p, out);
            return out;
        }
        if (name == QLatin1String("zmiana nazwy")) {
            DBEngine::RenameDatabase(p, out, false);
            return out;
        }
        repaired = DBEngine::RepairDatabase(p, {itemTable()});
        return p;
    }

    QString filledDb(const QString& password = QString(), int rows = 200)
    {
        const QString p = path(QStringLiteral("baza%1.mdb").arg(++m_n));
        Database db = DBEngine::CreateDatabase(p, password);
        db.CreateTable(itemTable());
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                           "INSERT INTO kvkar (Nazwa, Ilosc, Uwagi) SELECT 'N' & x, x, ? FROM c"),
            {rows, QString(300, QLatin1Char('u'))});
        db.Execute(QStringLiteral("DELETE FROM kvkar WHERE Ilosc > ?"), {rows / 2});
        db.Close();
        return p;
    }

    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static qint64 rows(const QString& p, const QString& password = QString())
    {
        Database db = DBEngine::OpenDatabase(p, false, true, password);
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*), max(indkvi) FROM kvkar"), dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    // A copy of the file, with its log or without (empty when it cannot be made).
    QString plainCopy(const QString& p, const QString& suffix, bool withLog)
    {
        const QString q = path(QStringLiteral("sqlite%1.mdb").arg(++m_n));
        if (!QFile::copy(p, q) || (withLog && !QFile::copy(p + suffix, q + suffix))) {
            qWarning("plain read: no copy of %s", qPrintable(p));
            return QString();
        }
        return q;
    }

    static void removeCopy(const QString& q)
    {
        for (const char* s : {"", "-wal", "-shm", "-journal"})
            QFile::remove(q + QLatin1String(s));
    }

    // A count of plain SQLite on a connection (-1: none read).
    static qint64 plainCount(sqlite3* db, const QByteArray& sql)
    {
        qint64 n = -1;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        else
            qWarning("plain read: %s", sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return n;
    }

    // The items where the condition holds, as plain SQLite reads a copy of the file with its log or without.
    qint64 plainRows(const QString& p, const QString& suffix, bool withLog, const char* where = "1")
    {
        const QString q = plainCopy(p, suffix, withLog);
        sqlite3* db = q.isEmpty() ? nullptr : openRaw(q);
        if (!db)
            return -1;
        const qint64 n = plainCount(db, QByteArray("SELECT count(*) FROM kvkar WHERE ") + where);
        sqlite3_close(db);
        removeCopy(q);
        return n;
    }

    // The items the log adds, removes and changes (by key, any column differing), as plain SQLite reads a
    // copy of the file with it and one without it (-1 each: not read).
    struct LogDiff
    {
        qint64 added = -1;
        qint64 removed = -1;
        qint64 changed = -1;
    };
    LogDiff plainDiff(const QString& p, const QString& suffix)
    {
        LogDiff out;
        const QString a = plainCopy(p, suffix, false);
        const QString b = plainCopy(p, suffix, true);
        sqlite3* db = a.isEmpty() || b.isEmpty() ? nullptr : openRaw(a);
        const QByteArray attach = "ATTACH '" + QFile::encodeName(b).replace('\'', "''") + "' AS w";
        QByteArrayList differs;
        if (db && runSql(db, attach.constData())) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA main.table_info(kvkar)", -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const QByteArray c(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                    differs << "x.\"" + c + "\" IS NOT y.\"" + c + "\"";
                }
            sqlite3_finalize(st);
        }
        if (!differs.isEmpty()) {
            out.added = plainCount(
                db, "SELECT count(*) FROM w.kvkar WHERE rowid NOT IN (SELECT rowid FROM main.kvkar)");
            out.removed = plainCount(
                db, "SELECT count(*) FROM main.kvkar WHERE rowid NOT IN (SELECT rowid FROM w.kvkar)");
            out.changed =
                plainCount(db, "SELECT count(*) FROM main.kvkar x JOIN w.kvkar y ON x.rowid = y.rowid "
                               "WHERE " +
                                   differs.join(" OR "));
        }
        sqlite3_close(db);
        removeCopy(a);
        removeCopy(b);
        return out;
    }

    // What plain SQLite reads from a copy of the file, with its log or without: the items (-1: none read),
    // those the table's own tree holds (a count may go by an index), and whether the whole file passes its
    // integrity check.
    struct Plain
    {
        qint64 rows = -1;
        qint64 inTree = -1;
        bool sound = false;
    };
    Plain plainRead(const QString& p, const QString& suffix, bool withLog)
    {
        Plain out;
        const QString q = plainCopy(p, suffix, withLog);
        sqlite3* db = q.isEmpty() ? nullptr : openRaw(q);
        if (!db)
            return out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out.sound = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0 &&
                        sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        out.rows = plainCount(db, "SELECT count(*) FROM kvkar");
        out.inTree = plainCount(db, "SELECT count(*) FROM kvkar NOT INDEXED");
        sqlite3_close(db);
        removeCopy(q);
        return out;
    }

    // Files in the folder apart from lock files.
    QStringList files() const
    {
        QStringList out;
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (!f.endsWith(QLatin1String(".lck")))
                out << f;
        return out;
    }

    // The file and every journal beside it, by name (those present).
    static QMap<QString, QByteArray> withJournals(const QString& p)
    {
        QMap<QString, QByteArray> out;
        for (const char* j : {"", "-wal", "-shm", "-journal"})
            if (QFile::exists(p + QLatin1String(j)))
                out.insert(QLatin1String(j), contents(p + QLatin1String(j)));
        return out;
    }

    // The layer's collation as plain bytes: the names written here are plain letters and digits.
    static void plainCollation(sqlite3* db)
    {
        sqlite3_create_collation(db, "JETPL", SQLITE_UTF8, nullptr,
                                 [](void*, int n, const void* a, int m, const void* b) {
                                     const int c = std::memcmp(a, b, size_t(std::min(n, m)));
                                     return c != 0 ? c : n - m;
                                 });
    }

    // A plain SQLite connection to the file, with that collation.
    static sqlite3* openRaw(const QString& p)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(p).constData(), &db) == SQLITE_OK)
            plainCollation(db);
        return db;
    }

    // In a child process: a connection of this layer to the file (its lock, shared, and the layer's VFS),
    // as the program's session opens it; the child ends with a status of 2 or 3 when it cannot. The child
    // has a minute.
    static sqlite3* layerSession(const QByteArray& name, FileLock& lock)
    {
        ::alarm(60);
        if (!lock.acquire(QString::fromLocal8Bit(name), FileLock::Shared))
            ::_exit(2);
        detail::useLogOrigin();
        sqlite3* db = nullptr;
        if (sqlite3_open(name.constData(), &db) != SQLITE_OK)
            ::_exit(3);
        plainCollation(db);
        return db;
    }

    // Runs statements on the file with SQLite and leaves what they wrote in its write-ahead log, as a
    // program killed before writing it back would.
    static void leftInTheLog(const QString& p, const char* sql)
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(p).constData(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The name sorts last in the layer's order as in this one.
        plainCollation(db);
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(QFileInfo(p + QStringLiteral("-wal")).size() > 0);
        QVERIFY(QFile::exists(p + QStringLiteral("-shm")));
    }

    static void rowLeftInTheLog(const QString& p)
    {
        leftInTheLog(p, "INSERT INTO kvkar (Nazwa) VALUES ('Zdziennik')");
    }

    // Damage as the disk makes it: the file's modification time stays.
    static void keepingTime(const QString& p, const std::function<void()>& damage)
    {
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(p).constData(), &before), 0);
        damage();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0), 0);
    }

    // The file's own log as a killed session of this program leaves it: sql run by a connection of this
    // layer (the file's lock and the layer's VFS) in a child process killed before it closes. With
    // journal, in SQLite's rollback journal mode, killed inside the transaction once pages of it reached
    // the file (a cache of two pages spills them).
    static void killedSession(const QString& p, const char* sql, bool journal = false)
    {
        const QByteArray name = QFile::encodeName(p);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FileLock lock;
            sqlite3* db = layerSession(name, lock);
            if (journal && sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN;",
                                        nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(4);
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(5);
            ::kill(::getpid(), SIGKILL);
            ::_exit(6);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status)));
        QVERIFY(QFileInfo(p + (journal ? QStringLiteral("-journal") : QStringLiteral("-wal"))).size() > 0);
        QVERIFY(QFileInfo::exists(p + QStringLiteral(".lck")));
    }

    static detail::SideLog logOf(const QString& logPath)
    {
        return logPath.endsWith(QLatin1String("-wal")) ? detail::readWal(logPath)
                                                       : detail::readJournal(logPath);
    }

    // A table leaf of the items that holds key and that the log does not write; 0: none.
    static quint32 leafNotInLog(const QString& p, const detail::SideLog& log, qint64 key)
    {
        detail::PageFile file;
        if (!file.open(p))
            return 0;
        std::vector<detail::PageRow> rows;
        for (quint32 n = 2; n <= file.pageCount(); ++n) {
            if (log.at.count(n) || !file.tableRows(n, rows))
                continue;
            for (const detail::PageRow& r : rows)
                if (r.rowid == key)
                    return n;
        }
        return 0;
    }

    // Points a b-tree page's cells out of the page (header: 8 for a leaf, 12 for an interior page).
    static void damageCells(const QString& p, quint32 page, int header)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(qint64(page - 1) * 4096 + header));
        QCOMPARE(f.write(QByteArray(64, '\xff')), qint64(64));
    }

    // The files kept aside in the folder.
    QStringList keptAside()
    {
        QStringList out;
        for (const QString& f : files())
            if (f.contains(QLatin1String(" dziennik obcy ")))
                out << path(f);
        return out;
    }

    // The logs of the register at p kept aside.
    QStringList keptAsideOf(const QString& p)
    {
        QStringList out;
        for (const QString& f : keptAside())
            if (QFileInfo(f).fileName().startsWith(QFileInfo(p).completeBaseName() +
                                                   QStringLiteral(" dziennik obcy ")))
                out << f;
        return out;
    }
};
