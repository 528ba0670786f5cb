#pragma once

#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Runs f as an unprivileged user when the tests run as root (root ignores permissions); the folder given
// is opened to everyone first.
template <typename F> void RunAsAnotherUser(const QString& folder, F&& f)
{
    const bool root = ::geteuid() == 0;
    if (root) {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(::seteuid(65534) == 0);
    }
    f();
    if (root)
        QVERIFY(::seteuid(0) == 0);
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
