#pragma once

#include <QFile>
#include <QTest>

#include <csignal>
#include <linux/capability.h>
#include <sys/syscall.h>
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

// Ends the test program (SIGALRM) when the scope is not left within the seconds given: a step that would
// wait for ever fails the test instead of hanging it.
struct Watchdog
{
    explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};
