#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// The peak of the resident memory is set back to what is resident now (Linux), so that the peak read
// afterwards is that of what ran in between.
inline bool peakReset()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

inline long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Drops the file and its logs from the page cache: synced first, since dirty pages stay.
inline bool cool(const QString& path)
{
    for (const QString& f : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (f == path)
                return false;
            continue;
        }
        const bool ok = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
        ::close(fd);
        if (!ok)
            return false;
    }
    return true;
}
