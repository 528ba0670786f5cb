#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <initializer_list>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// Runs f with every write past the first byte of a file failing (EFBIG), as on a full disk: files can
// still be made, nothing can be written into them.
template <typename F> void RunOnFullDisk(F&& f)
{
    struct rlimit was;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit full = was;
    full.rlim_cur = 0;
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);
    f();
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &was), 0);
    std::signal(SIGXFSZ, signal);
}

// Runs f with permission bits in force when the tests run as root, who otherwise ignores them: the
// calling thread gives up overriding them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) and takes it back after.
// It stays the owner of what the tests made, so the build's own files stay readable wherever the checkout
// lies; a folder the test makes 0555 cannot be written. The folder given is opened to everyone first.
template <typename F> void RunAsAnotherUser(const QString& folder, F&& f)
{
    const bool root = ::geteuid() == 0;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct was[2] = {};
    if (root) {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(::syscall(SYS_capget, &header, was) == 0);
        __user_cap_data_struct bound[2] = {was[0], was[1]};
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        QVERIFY(::syscall(SYS_capset, &header, bound) == 0);
    }
    f();
    if (root)
        QVERIFY(::syscall(SYS_capset, &header, was) == 0);
}

// Runs f as RunAsAnotherUser does, and without the power over files of others either (CAP_FOWNER, and
// CAP_CHOWN, with which SQLite run by root gives a log it opens to its database's owner): in a folder with
// the sticky bit that is not root's, root then cannot move, remove or take another login's files, as
// their owner's colleague could not. Call it only when the tests run as root.
template <typename F> void RunAsOwnerOnly(F&& f)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct was[2] = {};
    QVERIFY(::syscall(SYS_capget, &header, was) == 0);
    __user_cap_data_struct bound[2] = {was[0], was[1]};
    bound[0].effective &=
        ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER) | (1u << CAP_CHOWN));
    QVERIFY(::syscall(SYS_capset, &header, bound) == 0);
    f();
    QVERIFY(::syscall(SYS_capset, &header, was) == 0);
}

// A counter of this process's /proc/self/io: "rchar" (bytes asked of the system to read, the page cache
// included) or "wchar" (to write); -1 when it cannot be read.
inline qint64 ProcessIo(const char* name)
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toLongLong();
    return -1;
}

// The uid and gid of a second login of the machine ("dzinny", made with useradd when missing), for
// tests run as root; false when there is none and none can be made.
inline bool OtherLogin(uid_t& uid, gid_t& gid)
{
    if (::geteuid() != 0)
        return false;
    const char* name = "dzinny";
    if (!::getpwnam(name))
        QProcess::execute(QStringLiteral("useradd"),
                          {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                           QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                           QString::fromLatin1(name)});
    const struct passwd* pw = ::getpwnam(name);
    if (!pw)
        return false;
    uid = pw->pw_uid;
    gid = pw->pw_gid;
    return true;
}

// Whether another login can walk down to the folder: every folder above it lets others search it (a
// checkout in a private folder, as mktemp makes one, does not).
inline bool OthersReach(const QString& folder)
{
    QDir d(QFileInfo(folder).absoluteFilePath());
    while (d.cdUp()) {
        struct stat st;
        if (::stat(QFile::encodeName(d.absolutePath()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (d.isRoot())
            break;
    }
    return true;
}

// Runs f as the second login on the calling thread only (the raw system calls change the credentials of
// one thread; the C library's would change every thread's): files made are his, permission bits apply
// to him, and root is back after. Call it only when OtherLogin answered true.
template <typename F> void RunAsOtherLogin(uid_t uid, gid_t gid, F&& f)
{
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    QVERIFY(n >= 0);
    const gid_t his[1] = {gid};
    QVERIFY(::syscall(SYS_setgroups, 1, his) == 0);
    QVERIFY(::syscall(SYS_setresgid, -1, gid, -1) == 0);
    QVERIFY(::syscall(SYS_setresuid, -1, uid, -1) == 0);
    f();
    QVERIFY(::syscall(SYS_setresuid, -1, 0, -1) == 0);
    QVERIFY(::syscall(SYS_setresgid, -1, 0, -1) == 0);
    QVERIFY(::syscall(SYS_setgroups, n, groups) == 0);
}

// Ends the test program (SIGALRM) when the scope is not left within the seconds given: a step that would
// wait for ever fails the test instead of hanging it.
struct Watchdog
{
    explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// Two logins of the machine with primary groups of their own, "dzona" (the register's owner) and "dzon",
// and a third group both are members of, "dzwspolna" (through which they share a register), made with
// useradd, groupadd and usermod when missing, for tests run as root; false when they cannot be made.
struct SharedLogins
{
    uid_t her = 0, his = 0;
    gid_t herGroup = 0, hisGroup = 0, shared = 0;
};

inline bool MakeSharedLogins(SharedLogins& logins)
{
    if (::geteuid() != 0)
        return false;
    const auto run = [](const char* tool, const QStringList& args) {
        return QProcess::execute(QString::fromLatin1(tool), args) == 0;
    };
    if (!::getgrnam("dzwspolna"))
        run("groupadd", {QStringLiteral("--system"), QStringLiteral("dzwspolna")});
    for (const char* name : {"dzona", "dzon"}) {
        if (!::getpwnam(name))
            run("useradd", {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                            QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                            QStringLiteral("--user-group"), QString::fromLatin1(name)});
        bool member = false;
        if (const struct group* g = ::getgrnam("dzwspolna"))
            for (char** m = g->gr_mem; m && *m; ++m)
                member = member || qstrcmp(*m, name) == 0;
        if (!member)
            run("usermod", {QStringLiteral("-a"), QStringLiteral("-G"), QStringLiteral("dzwspolna"),
                            QString::fromLatin1(name)});
    }
    const struct passwd* her = ::getpwnam("dzona");
    if (!her)
        return false;
    logins.her = her->pw_uid;
    logins.herGroup = her->pw_gid;
    const struct passwd* his = ::getpwnam("dzon");
    const struct group* shared = ::getgrnam("dzwspolna");
    if (!his || !shared || his->pw_gid == shared->gr_gid || logins.herGroup == his->pw_gid)
        return false;
    logins.his = his->pw_uid;
    logins.hisGroup = his->pw_gid;
    logins.shared = shared->gr_gid;
    return true;
}

// Runs f as a login with his primary group and the groups given besides, on the calling thread only (as
// RunAsOtherLogin does); root is back after.
template <typename F> void RunAsLoginOf(uid_t uid, gid_t gid, std::initializer_list<gid_t> groups, F&& f)
{
    gid_t was[64];
    const int n = ::getgroups(64, was);
    QVERIFY(n >= 0);
    std::vector<gid_t> his{gid};
    his.insert(his.end(), groups.begin(), groups.end());
    QVERIFY(::syscall(SYS_setgroups, his.size(), his.data()) == 0);
    QVERIFY(::syscall(SYS_setresgid, -1, gid, -1) == 0);
    QVERIFY(::syscall(SYS_setresuid, -1, uid, -1) == 0);
    f();
    QVERIFY(::syscall(SYS_setresuid, -1, 0, -1) == 0);
    QVERIFY(::syscall(SYS_setresgid, -1, 0, -1) == 0);
    QVERIFY(::syscall(SYS_setgroups, n, was) == 0);
}
