/*
 * Learns and looks up the digests of register files, waiting until a file's times are settled and
 * dropping any digest whose file changed while it was read. knownDigest checks, in order, the
 * record's file line, the per-login store, and this process's background readers.
 * learnInBackground starts at most one reader thread per device and inode, kept in a map under one
 * mutex. The thread publishes its result and sets done under that mutex, then signals the
 * condition variable that awaitLearning waits on after setting hurry. stopAll, run at exit, sets
 * stop on every reader and joins it.
 */
#include "JetDigestLearning.h"

#include "JetDigestStore.h"
#include "JetLogOrigin.h"
#include "JetOriginRecord.h"

#include <QFile>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace jet::detail {

DatabaseReader::DatabaseReader(sqlite3_vfs* vfs, const char* path)
    : m_vfs(vfs ? vfs : sqlite3_vfs_find("unix")), m_path(path),
      m_file(m_vfs ? (size_t(m_vfs->szOsFile) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) : 0)
{
}

DatabaseReader::~DatabaseReader()
{
    if (m_open)
        file()->pMethods->xClose(file());
}

bool DatabaseReader::isOpen()
{
    // Opening is tried once only: after a failure every later call returns false without trying
    // again.
    if (!m_tried && m_vfs) {
        m_tried = true;
        int out = 0;
        m_open = m_vfs->xOpen(m_vfs, m_path.c_str(), file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB,
                              &out) == SQLITE_OK;
        // xOpen can fail after it has set pMethods, and the file must then still be closed.
        if (!m_open && file()->pMethods)
            file()->pMethods->xClose(file());
    }
    return m_open;
}

sqlite3_int64 DatabaseReader::size()
{
    sqlite3_int64 n = 0;
    return isOpen() && file()->pMethods->xFileSize(file(), &n) == SQLITE_OK ? n : -1;
}

BlockReader DatabaseReader::reader()
{
    // The lambda captures this, so it must not be used after this DatabaseReader is destroyed.
    return [this](char* b, qint64 n, qint64 at) {
        if (!isOpen())
            return false;
        const int rc = file()->pMethods->xRead(file(), b, int(n), at);
        // A short read is success: SQLite has already filled the rest of the buffer with zeros.
        return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
    };
}

namespace {

bool sameStat(const struct stat& a, const struct stat& b)
{
    // Both nanosecond times are compared, so a write that keeps the size still shows through the
    // change time.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           mtimeNs(a) == mtimeNs(b) && ctimeNs(a) == ctimeNs(b);
}

// A reader learning one file's digest in the background.
struct Learner
{
    quint64 dev = 0, ino = 0;
    pid_t pid = 0;
    std::string path;
    std::atomic<bool> hurry{false};
    std::atomic<bool> stop{false};
    bool done = false;
    // Set, with seen and done, only under Learners::lock by the reader thread.
    std::optional<ContentDigest> digest; // what it learned, of the content seen gives
    struct stat seen = {};
    std::thread thread;
};

// The readers of this process, by file. A child made by fork has none of its parent's threads: it starts
// with none. Never destroyed; the readers are stopped and waited for at the process's exit.
struct Learners
{
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::pair<quint64, quint64>, std::shared_ptr<Learner>> byFile;
};

void stopAll();

Learners& learners()
{
    // Allocated and never freed, so the map and its threads outlive static destruction and stay
    // usable from stopAll at exit.
    static Learners* l = [] {
        auto* made = new Learners;
        // The lock is held across fork so the child never gets the map half-changed by another
        // thread.
        pthread_atfork([] { learners().lock.lock(); }, [] { learners().lock.unlock(); },
                       [] {
                           // The parent's readers, whose threads are not here, are left as they are.
                           new std::map(std::move(learners().byFile));
                           learners().byFile.clear();
                           learners().lock.unlock();
                       });
        std::atexit(stopAll);
        return made;
    }();
    return *l;
}

void stopAll()
{
    Learners& l = learners();
    std::map<std::pair<quint64, quint64>, std::shared_ptr<Learner>> all;
    {
        const std::lock_guard<std::mutex> hold(l.lock);
        // The map is taken whole under the lock and joined outside it, because each reader takes
        // the lock at its end.
        all.swap(l.byFile);
    }
    for (auto& [key, learner] : all) {
        learner->stop = true;
        if (learner->thread.joinable())
            learner->thread.join();
    }
}

// The calling thread's reads at the lowest I/O priority, or back at the process's.
void ioPriority(bool idle)
{
    constexpr int kWhoThread = 1;  // IOPRIO_WHO_PROCESS: 0 names the calling thread
    constexpr int kIdle = 3 << 13; // IOPRIO_CLASS_IDLE
    if (::syscall(SYS_ioprio_set, kWhoThread, 0, idle ? kIdle : 0) != 0)
        ignoreErrno("a reader that learns a digest at the usual priority only takes a share of the disk");
}

// Unhurried, the reader lets the session's own reads and syncs go first: it starts a moment after the write
// that started it and pauses after each megabyte (the lowest I/O priority is not kept by every scheduler).
void pause(const Learner* learner, int ms)
{
    // Waits in 1 ms steps so that hurry or stop ends the pause within about a millisecond.
    for (int i = 0; i < ms && !learner->hurry && !learner->stop; ++i) {
        const struct timespec step = {0, 1000000};
        ::nanosleep(&step, nullptr);
    }
}

void learn(Learner* learner)
{
    ioPriority(true);
    pause(learner, 200);
    bool hurried = false;
    std::optional<ContentDigest> digest;
    struct stat before = {};
    struct stat after = {};
    // The path may now name another file, so the reader goes on only where the settled status has
    // the device and inode it was started for.
    if (settledStat(learner->path.c_str(), before) && quint64(before.st_dev) == learner->dev &&
        quint64(before.st_ino) == learner->ino) {
        DatabaseReader file(nullptr, learner->path.c_str());
        const BlockReader read = file.reader();
        const sqlite3_int64 size = file.size();
        if (file.isOpen() && size >= 0)
            digest = digestRange(
                [&](char* b, qint64 n, qint64 at) {
                    if (learner->stop)
                        return false;
                    // Priority is raised once, on the first block read after hurry is set; stop
                    // ends the digest at the next block.
                    if (learner->hurry && !hurried) {
                        hurried = true;
                        ioPriority(false);
                    }
                    const bool ok = read(b, n, at);
                    pause(learner, 2);
                    return ok;
                },
                0, blocksOf(size));
        // It counts only where the file did not change while it was read.
        if (digest &&
            (::stat(learner->path.c_str(), &after) != 0 || !sameStat(before, after) || after.st_size != size))
            digest.reset();
        if (digest && !learner->stop) {
            storeDigest(after, *digest);
            // Stored only if not stopped: a stopped reader's digest is partial or unneeded.
            recordLearned((learner->path + ".lck").c_str(), after, *digest);
        }
    }
    Learners& l = learners();
    {
        const std::lock_guard<std::mutex> hold(l.lock);
        learner->digest = digest;
        // When the first status failed, after stays all zeros and digest stays empty, so waiters
        // get nothing.
        learner->seen = after;
        learner->done = true;
    }
    // Notified after the lock is released; awaitLearning's predicate reads done under the lock.
    l.changed.notify_all();
}

} // namespace

bool settledStat(const char* path, struct stat& st)
{
    // With a 4 ms tick, 50 tries give up after about 200 ms.
    for (int tries = 0; tries < 50; ++tries) {
        struct timespec now;
        if (::stat(path, &st) != 0 || ::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
            return false;
        // A clock set back far behind the file's time is as good: a write now takes an earlier time.
        const quint64 at = quint64(now.tv_sec) * 1000000000u + quint64(now.tv_nsec);
        // Settled once the coarse clock has passed the change time: a write from now on gets a
        // later time. Example: a change time of 10.004 s with the clock reading 10.004 s sleeps
        // one tick, then 10.008 s passes.
        if (at > ctimeNs(st) || at + 3600 * quint64(1000000000u) < ctimeNs(st))
            return true;
        struct timespec tick;
        // A clock whose resolution cannot be read is waited on in 4 ms steps.
        if (::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0)
            tick = {0, 4000000};
        ::nanosleep(&tick, nullptr);
    }
    return false;
}

void keepIfUnchanged(const char* path, const struct stat& before, const ContentDigest& digest)
{
    struct stat after;
    if (::stat(path, &after) == 0 && sameStat(before, after))
        storeDigest(after, digest);
}

std::optional<ContentDigest> knownDigest(const FileState* line, const char* path, const struct stat& st)
{
    // The record's own line counts first, but only where it names the file exactly as st does.
    if (line && line->digest && sameState(*line, st))
        return line->digest;
    if (const std::optional<ContentDigest> kept = storedDigest(st))
        return kept;
    Learners& l = learners();
    const std::lock_guard<std::mutex> hold(l.lock);
    const auto it = l.byFile.find({quint64(st.st_dev), quint64(st.st_ino)});
    // A finished reader's digest counts only for the content it saw: a later write changes seen's
    // times.
    if (it != l.byFile.end() && it->second->done && it->second->digest && sameStat(it->second->seen, st))
        return it->second->digest;
    (void)path;
    return std::nullopt;
}

std::optional<ContentDigest> learnDigest(const char* path, const struct stat& st, const BlockReader& read,
                                         qint64 size)
{
    struct stat before;
    // A status taken before the read that differs from the caller's st means the file changed
    // before the read began.
    if (!settledStat(path, before) || !sameStat(before, st))
        return std::nullopt;
    std::optional<ContentDigest> digest = digestRange(read, 0, blocksOf(size));
    struct stat after;
    if (!digest || ::stat(path, &after) != 0 || !sameStat(before, after))
        return std::nullopt;
    storeDigest(after, *digest);
    return digest;
}

void learnDigestOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // Non-regular files and files whose digest is already known are not read.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        knownDigest(nullptr, name.constData(), st))
        return;
    DatabaseReader file(nullptr, name.constData());
    const sqlite3_int64 size = file.size();
    if (file.isOpen() && size >= 0)
        learnDigest(name.constData(), st, file.reader(), size);
}

void learnInBackground(const char* path)
{
    struct stat st;
    // A reader is started only for a regular file whose digest is not yet known.
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || knownDigest(nullptr, path, st))
        return;
    Learners& l = learners();
    const std::pair<quint64, quint64> key{quint64(st.st_dev), quint64(st.st_ino)};
    std::shared_ptr<Learner> ended;
    {
        const std::lock_guard<std::mutex> hold(l.lock);
        const auto it = l.byFile.find(key);
        if (it != l.byFile.end()) {
            // A reader still running for this file already covers it, so at most one runs per
            // file.
            if (!it->second->done)
                return;
            // A finished entry is replaced, since knownDigest found no digest for the current
            // content.
            ended = it->second; // learned another content of the file, or nothing
            l.byFile.erase(it);
        }
        auto learner = std::make_shared<Learner>();
        learner->dev = key.first;
        learner->ino = key.second;
        learner->pid = ::getpid();
        learner->path = path;
        l.byFile.emplace(key, learner);
        // The raw pointer stays valid because the map's shared_ptr, or the one stopAll takes,
        // outlives the thread until it is joined.
        learner->thread = std::thread(learn, learner.get());
    }
    // The ended thread has set done, so it is past its last locked step; it is joined after the
    // lock is released so other callers are not held.
    if (ended)
        ended->thread.join();
}

std::optional<ContentDigest> awaitLearning(const struct stat& st)
{
    Learners& l = learners();
    std::unique_lock<std::mutex> hold(l.lock);
    const auto it = l.byFile.find({quint64(st.st_dev), quint64(st.st_ino)});
    if (it == l.byFile.end())
        return std::nullopt;
    const std::shared_ptr<Learner> learner = it->second;
    // Hurry cuts the reader's pauses short and raises its I/O priority for the reads left.
    learner->hurry = true;
    // The local shared_ptr keeps the reader alive even if stopAll empties the map while this
    // waits.
    l.changed.wait(hold, [learner] { return learner->done; });
    return learner->digest && sameStat(learner->seen, st) ? learner->digest : std::nullopt;
}

} // namespace jet::detail
