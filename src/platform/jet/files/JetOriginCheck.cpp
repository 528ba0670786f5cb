// The judgement of a log's origin by the record beside the file, and the steps that make a log the
// file's own: a log the user accepted, the logs copied with a file.
#include "JetLogOrigin.h"

#include "FileLock.h"
#include "JetDigestLearning.h"
#include "JetFiles.h"
#include "JetOriginRecord.h"
#include "JetSideFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>

#include <algorithm>
#include <cerrno>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace jet::detail {

namespace {

// The record in a lock file, read strictly in any format this program wrote (readRecord).
bool readRecordAt(const QString& lockPath, OriginRecord& r)
{
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool ok = readRecord(fd, r);
    ::close(fd);
    return ok;
}

// The file's time is that recorded at the precision a copy kept: to the nanosecond; the same whole second
// where the file's nanoseconds are 0 (tar, ext2, a zip's own times); the second before or after at an even
// second (FAT keeps two seconds, cutting the odd one off; a zip's DOS time rounds it up).
bool timeKept(const struct stat& st, quint64 recorded)
{
    if (mtimeNs(st) == recorded)
        return true;
    if (st.st_mtim.tv_nsec != 0)
        return false;
    const quint64 second = quint64(st.st_mtim.tv_sec);
    const quint64 then = recorded / 1000000000u;
    return second == then || (second % 2 == 0 && (then + 1 == second || second + 1 == then));
}

// The file read by blocks, those past its end as zeros.
struct FileReader
{
    int fd = -1;
    explicit FileReader(const QString& path) : fd(openKeepingLocks(path)) {}
    ~FileReader()
    {
        if (fd >= 0)
            closeKeepingLocks(fd);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool operator()(char* buffer, qint64 size, qint64 offset) const
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, buffer + done, size_t(size - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            done += n;
        }
        std::fill(buffer + done, buffer + size, '\0');
        return true;
    }
};

// What a read of the whole file (st its status when read) learned of its content is kept.
void keepWhole(const QString& path, const struct stat& st, quint64 readTo, const ContentDigest& all)
{
    if (readTo >= blocksOf(st.st_size))
        keepIfUnchanged(QFile::encodeName(path).constData(), st, all);
}

// A checkpoint torn by a kill: the file's blocks its -wal (at walPath) did not name then (within the size
// the log gave) are those the checkpoint began from. The whole file is read (st: its status then).
bool checkpointTornFrom(const QString& path, const QString& walPath, const FileState& f,
                        const struct stat& st)
{
    const SideLog log = readWal(walPath, f.walEnd);
    const FileReader file(path);
    if (log.pageSize <= 0 || file.fd < 0)
        return false;
    const quint64 perPage = quint64(log.pageSize / kDigestBlock);
    const quint64 to = log.pages ? quint64(log.pages) * perPage : blocksOf(st.st_size);
    ContentDigest all;
    const auto digest = digestRange(
        std::cref(file), 0, to, [&](quint64 block) { return log.at.count(quint32(block / perPage + 1)) > 0; },
        &all);
    if (digest)
        keepWhole(path, st, to, all);
    return digest && digest == f.untouched;
}

// A rollback journal's transaction torn by a kill: the file rolled back (the journal's original pages in
// place of the file's, cut to the size the journal gives) is the content the transaction began from, but for
// its free pages (SQLite reuses one without journaling it: its content is no one's). The whole file is read
// (st: its status then).
bool rollbackGivesBack(const QString& path, const QString& journalPath, const FileState& f,
                       const struct stat& st)
{
    const SideLog log = readJournal(journalPath);
    const FileReader file(path);
    QFile journal(journalPath);
    if (!log.sound || log.pageSize <= 0 || file.fd < 0 ||
        !journal.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const int pageSize = log.pageSize;
    const quint64 perPage = quint64(pageSize / kDigestBlock);
    const auto original = [&](quint32 page) {
        QByteArray bytes(pageSize, '\0');
        const auto at = log.at.find(page);
        return journal.seek(at->second) && journal.read(bytes.data(), pageSize) == pageSize ? bytes
                                                                                            : QByteArray();
    };
    const auto journaled = [&](quint32 page) { return page <= log.pages && log.at.count(page) > 0; };
    // The rolled-back content's pages: the journal's where it holds them, else the file's.
    const auto leaves = freeLeaves(
        [&](quint32 page) {
            if (journaled(page))
                return original(page);
            QByteArray bytes(pageSize, '\0');
            return file(bytes.data(), pageSize, qint64(page - 1) * pageSize) ? bytes : QByteArray();
        },
        log.pages);
    if (!leaves)
        return false;
    const std::set<quint32> free(leaves->begin(), leaves->end());
    ContentDigest all;
    const quint64 to = quint64(log.pages) * perPage;
    auto digest = digestRange(
        std::cref(file), 0, to,
        [&](quint64 block) {
            const quint32 page = quint32(block / perPage + 1);
            return journaled(page) || free.count(page) > 0;
        },
        &all);
    if (digest)
        keepWhole(path, st, to, all);
    for (const auto& entry : log.at) {
        const quint32 page = entry.first;
        if (!digest || !journaled(page) || free.count(page))
            continue;
        const QByteArray bytes = original(page);
        if (bytes.size() != pageSize)
            return false;
        *digest += digestBlocks(quint64(page - 1) * perPage, bytes.constData(), pageSize);
    }
    return digest && digest == f.untouched;
}

// Writes the record beside a file naming the logs given (each standing alone) and the file's content as it
// is now, synced; makes the lock file where there is none.
bool recordOwnLogs(const QString& path, const QList<QPair<LogKind, QByteArray>>& logs)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (logs.isEmpty() || ::stat(name.constData(), &st) != 0 || !FileLock::markLockFile(path))
        return false;
    const int fd = openRecord(QFile::encodeName(FileLock::lockPathFor(path)).constData());
    if (fd < 0)
        return false;
    for (const auto& [kind, print] : logs)
        writeLogLine(fd, kind, QByteArray(), print);
    FileState line;
    const bool have = readFileLine(fd, line);
    FileState s = stateOf(st);
    s.digest = knownDigest(have ? &line : nullptr, name.constData(), st);
    writeFileLine(fd, s);
    syncRecord(fd);
    ::close(fd);
    // A content whose digest is not known learns it, so that the logs' work is known by it after a kill.
    if (!s.digest)
        learnInBackground(name.constData());
    return true;
}

LogKind kindOf(const QString& suffix)
{
    return suffix == QLatin1String("-wal") ? LogKind::Wal : LogKind::Journal;
}

// The digest of the file's whole content as st gives it: known with its witness, else the file read whole
// (and kept where it did not change while it was read).
std::optional<ContentDigest> contentDigest(const QString& path, const struct stat& st)
{
    const QByteArray name = QFile::encodeName(path);
    if (const std::optional<ContentDigest> known = knownDigest(nullptr, name.constData(), st))
        return known;
    const FileReader file(path);
    if (file.fd < 0)
        return std::nullopt;
    return learnDigest(name.constData(), st, std::cref(file), st.st_size);
}

// The verdicts on torn writes this process read a file whole for, by the file, the log and the record's
// line as they were: the file is read once for each.
QByteArray tornKey(const QString& path, const QString& logPath, const FileState& f, const struct stat& st)
{
    struct stat l = {};
    ::stat(QFile::encodeName(logPath).constData(), &l);
    QByteArray key = QFile::encodeName(path) + '\0' + QFile::encodeName(logPath);
    for (const quint64 v : {quint64(st.st_dev), quint64(st.st_ino), quint64(st.st_size), mtimeNs(st),
                            ctimeNs(st), quint64(l.st_dev), quint64(l.st_ino), quint64(l.st_size), mtimeNs(l),
                            ctimeNs(l), f.dev, f.ino, f.size, f.mtime, quint64(f.walEnd)})
        key += ' ' + hex16(v);
    return key + ' ' + (f.untouched ? f.untouched->toHex() : QByteArray());
}

bool tornFromOwnWrite(const QString& path, const QString& logPath, const FileState& f, const struct stat& st,
                      bool wal)
{
    static QMutex lock;
    static QHash<QByteArray, bool> verdicts;
    const QByteArray key = tornKey(path, logPath, f, st);
    {
        const QMutexLocker hold(&lock);
        if (const auto it = verdicts.constFind(key); it != verdicts.constEnd())
            return *it;
    }
    struct stat now;
    if (!settledStat(QFile::encodeName(path).constData(), now))
        return false;
    const bool own =
        wal ? checkpointTornFrom(path, logPath, f, now) : rollbackGivesBack(path, logPath, f, now);
    const QMutexLocker hold(&lock);
    verdicts.insert(key, own);
    return own;
}

} // namespace

LogOrigin logOrigin(const QString& path, const QString& suffix, const QString& logPath)
{
    const bool wal = suffix == QLatin1String("-wal");
    const QString log = logPath.isEmpty() ? path + suffix : logPath;
    const QByteArray print = foundLogFingerprint(log, kindOf(suffix));
    OriginRecord r;
    if (print.isEmpty() || !readRecordAt(path + QStringLiteral(".lck"), r))
        return LogOrigin::Unknown;
    const QByteArray& current = wal ? r.walCurrent : r.journalCurrent;
    const QByteArray& previous = wal ? r.walPrevious : r.journalPrevious;
    if (current.isEmpty() || (print != current && print != previous))
        return LogOrigin::Unknown;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return LogOrigin::Earlier;
    const FileState& f = r.file;
    // The file's size and modification time to the nanosecond as the record names them: its content then
    // (damage in place since keeps its log its own, as plain SQLite would apply it).
    if (sameContent(f, st))
        return LogOrigin::Own;
    // The time at the precision a copy kept (tar, ext2, FAT, a zip), whatever its device and inode.
    const bool same = f.size == quint64(st.st_size) && timeKept(st, f.mtime);
    if (!f.writing) {
        // A line of an earlier format, as that version judged it.
        if (!f.ctime && same)
            return LogOrigin::Own;
        // Another device, inode or time (a copy, a move, a remount, the clock): the content decides where the
        // record knows it, the file read whole once.
        if (f.digest)
            return contentDigest(path, st) == f.digest ? LogOrigin::Own : LogOrigin::Earlier;
        return same ? LogOrigin::Own : LogOrigin::Earlier; // no digest was known: by its times
    }
    // A write this program announced and did not settle (killed inside it): the file as the write began, or
    // the write's torn work, known by the content the write did not touch, wherever the file went and
    // whatever its times say.
    if (print == current && f.untouched && (f.walEnd > 0) == wal)
        return tornFromOwnWrite(path, log, f, st, wal) ? LogOrigin::Own : LogOrigin::Earlier;
    // No digest was known to the write: the same file, written no earlier than the state it began from.
    const bool written = f.dev == quint64(st.st_dev) && f.ino == quint64(st.st_ino) && mtimeNs(st) >= f.mtime;
    return same || written ? LogOrigin::Own : LogOrigin::Earlier;
}

bool logNamedAsCurrent(const QString& path, const QString& suffix, const QString& logPath)
{
    const QByteArray print = foundLogFingerprint(logPath, kindOf(suffix));
    OriginRecord r;
    if (print.isEmpty() || !readRecordAt(path + QStringLiteral(".lck"), r))
        return false;
    return print == (suffix == QLatin1String("-wal") ? r.walCurrent : r.journalCurrent);
}

void adoptLog(const QString& path, const QString& suffix)
{
    const QByteArray print = foundLogFingerprint(path + suffix, kindOf(suffix));
    if (print.isEmpty())
        return;
    // A register this login may only read gets no lock file of his beside it (it could keep its owner off).
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        ignoreErrno("a log accepted beside a register this login may only read stays of unknown origin");
    else if (!recordOwnLogs(path, {{kindOf(suffix), print}}))
        ignoreErrno("an accepted log not recorded is asked about again after a kill of its session");
}

void keepOwnLogsWithCopy(const QString& source, const QString& copy)
{
    QList<QPair<LogKind, QByteArray>> logs;
    for (const char* s : {"-wal", "-journal"}) {
        const QString suffix = QLatin1String(s);
        if (QFileInfo(copy + suffix).size() <= 0 || logOrigin(source, suffix) != LogOrigin::Own)
            continue;
        const QByteArray print = foundLogFingerprint(copy + suffix, kindOf(suffix));
        if (!print.isEmpty())
            logs << qMakePair(kindOf(suffix), print);
    }
    if (!logs.isEmpty() && !recordOwnLogs(copy, logs))
        ignoreErrno("the copy's own logs not recorded are of unknown origin beside it");
}

} // namespace jet::detail
