#include "JetLogCheck.h"


#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"
#include "JetPageFile.h"
#include "JetSalvageSchema.h"
#include "JetSalvageTrees.h"
#include "JetSideLogs.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"
#include "JetWorkBound.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
const QString kMetadata = QStringLiteral("dzsys_props");
constexpr int kDefaultLimitMs = 60000;

struct CheckSettings
{
    QMutex lock;
    int limitMs = kDefaultLimitMs;
    std::function<void(qint64, qint64)> progress;
};

CheckSettings& settings()
{
    static CheckSettings s;
    return s;
}

bool layersTable(const QString& name, const QStringList& structureTables)
{
    return same(name, kMetadata) || structureTables.contains(name, Qt::CaseInsensitive);
}

// The tables of a file's catalogue as its pages show them (nothing but the catalogue is read).
struct Tables
{
    bool ours = false;
    int pageSize = 0;
    QStringList names;
};

Tables readTables(const QString& path, const QStringList& structureTables)
{
    Tables t;
    PageFile file;
    if (!file.open(path))
        return t;
    t.pageSize = file.pageSize();
    std::vector<CatalogueEntry> catalogue;
    TreeSalvage(file).readCatalogue(catalogue);
    for (const CatalogueEntry& e : catalogue) {
        if (e.type != QLatin1String("table"))
            continue;
        t.names << e.name;
        t.ours = t.ours || layersTable(e.name, structureTables);
    }
    return t;
}

enum class Copy { Sound, Unsound, Strange };

// The copy read by SQLite: its catalogue this layer's (else Strange) and keeping the tables before
// (through a -wal), and SQLite's whole integrity check passed within the limit.
Copy copySound(const QString& copy, const Tables& before, bool wal, const QStringList& structureTables)
{
    int limitMs;
    std::function<void(qint64, qint64)> tell;
    {
        CheckSettings& s = settings();
        const QMutexLocker hold(&s.lock);
        limitMs = s.limitMs;
        tell = s.progress;
    }
    sqlite3* db = nullptr;
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(copy, "/") + "?immutable=1";
    Copy found = Copy::Strange;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        registerFunctions(db); // the collation the file's indexes are checked by
        try {
            readCatalogueBounded(db, copy, kEngine);
            QStringList after;
            {
                Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table'", kEngine);
                while (s.step())
                    after << s.text(0);
            }
            const bool ours = std::any_of(after.begin(), after.end(), [&](const QString& name) {
                return layersTable(name, structureTables);
            });
            // A -wal adds to the file: a table the file holds without it is never gone through it.
            const bool keeps = !wal || std::all_of(before.names.begin(), before.names.end(),
                                                   [&](const QString& n) {
                                                       return std::any_of(after.begin(), after.end(),
                                                                          [&](const QString& a) {
                                                                              return same(a, n);
                                                                          });
                                                   });
            found = ours ? Copy::Unsound : Copy::Strange;
            if (ours && keeps &&
                wholeFileCheck(db, "PRAGMA integrity_check", limitMs, tell, kEngine) == FileCheck::Whole)
                found = Copy::Sound;
        } catch (const DzError&) {
            ErrIgnore("a file SQLite cannot read through the log is not shown sound");
        }
    }
    sqlite3_close_v2(db);
    return found;
}

} // namespace

void logCheckSet(int limitMs, std::function<void(qint64, qint64)> progress)
{
    CheckSettings& s = settings();
    const QMutexLocker hold(&s.lock);
    s.limitMs = limitMs;
    s.progress = std::move(progress);
}

QString privateTemp(const QString& path)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK | X_OK,
                    AT_EACCESS) != 0) {
        QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/.dz-dziennik-XXXXXX.tmp"));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            raise(ErrFolderNotWritable, kEngine, QDir::toNativeSeparators(QDir::tempPath()));
        return tmp.fileName(); // made private (0600)
    }
    const QString name = tempFileBeside(path);
    if (::chmod(QFile::encodeName(name).constData(), 0600) != 0) {
        QFile::remove(name);
        raise(ErrDiskOrNetwork, kEngine);
    }
    return name;
}

LogVerdict judgeLog(const QString& path, const QString& suffix, const SideLog& log,
                    const QStringList& structureTables)
{
    const QString logPath = path + suffix;
    const bool wal = suffix == QLatin1String("-wal");
    const QByteArray head = fileHead(logPath, 28);
    if (!log.sound && head.count('\0') == head.size())
        return LogVerdict::Nothing; // a journal whose header was zeroed once its transaction ended
    if (log.sound && log.at.empty() && (!log.pages || wal))
        return LogVerdict::Nothing; // nothing committed or written: SQLite passes over it
    if (logOrigin(path, suffix) == LogOrigin::Own)
        return LogVerdict::Own;
    const Tables before = readTables(path, structureTables);
    const LogVerdict against = before.ours ? LogVerdict::Foreign : LogVerdict::NotOurs;
    if (!log.sound || (before.pageSize && log.pageSize != before.pageSize))
        return against;
    const QString copy = privateTemp(path);
    Copy found = Copy::Strange;
    try {
        writeThrough(path, logPath, log, copy);
        found = copySound(copy, before, wal, structureTables);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    QFile::remove(copy);
    if (found == Copy::Sound)
        return LogVerdict::Sound;
    // Neither the file nor the file read through the log is this layer's: not this layer's business.
    return found == Copy::Strange ? against : LogVerdict::Foreign;
}

} // namespace jet::detail
