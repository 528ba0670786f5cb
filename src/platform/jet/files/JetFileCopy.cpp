// The one byte-for-byte copy of the engine: only what the file holds is written, so a sparse file's
// holes (and blocks of zeros) stay holes in the copy.
#include "JetFileCopy.h"

#include "FileLock.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFileBytes.h"
#include "JetPathRefusals.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");
// Blocks of zeros this long are left as holes.
constexpr size_t kBlock = 64 * 1024;
constexpr size_t kChunk = 16 * kBlock;

[[noreturn]] void writeFailed()
{
    raise(errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? ErrDiskFull : ErrDiskOrNetwork, kEngine);
}

void writeAll(int fd, const char* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            writeFailed();
        data += n;
        size -= size_t(n);
        at += n;
    }
}

// Copies the bytes from..to of in to out at the same place, leaving blocks of zeros unwritten.
void copyRange(int in, int out, off_t from, off_t to, std::vector<char>& buffer)
{
    static const std::vector<char> zeros(kBlock, '\0');
    for (off_t at = from; at < to;) {
        const size_t want = size_t(std::min<off_t>(off_t(buffer.size()), to - at));
        const qint64 n = readAt(in, buffer.data(), qint64(want), at);
        if (n < 0)
            raise(ErrDiskOrNetwork, kEngine);
        if (n == 0)
            return; // the file got shorter: its size is set at the end
        for (size_t done = 0; done < size_t(n); done += kBlock) {
            const size_t len = std::min(kBlock, size_t(n) - done);
            if (std::memcmp(buffer.data() + done, zeros.data(), len) != 0)
                writeAll(out, buffer.data() + done, len, at + off_t(done));
        }
        at += n;
    }
}

} // namespace

void copyFileData(const QString& source, const QString& destination)
{
    requireRegularFile(source, kEngine);
    const int in = openKeepingLocks(source);
    if (in < 0)
        raise(ErrFileLocked, kEngine, source);
    struct Close
    {
        int fd;
        bool keep;
        ~Close()
        {
            if (fd < 0)
                return;
            if (keep)
                closeKeepingLocks(fd);
            else
                ::close(fd);
        }
    } inGuard{in, true};
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
        raise(ErrFileLocked, kEngine, source);
    const int out = ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0)
        raise(ErrDiskOrNetwork, kEngine);
    Close outGuard{out, false};
    std::vector<char> buffer(kChunk);
    for (off_t at = 0; at < st.st_size;) {
        // The next stretch that holds data; a file system that keeps no holes shows the whole file.
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // nothing but a hole up to the end
        if (data < 0)
            data = at;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > st.st_size)
            hole = st.st_size;
        copyRange(in, out, data, hole, buffer);
        at = hole;
    }
    if (::ftruncate(out, st.st_size) != 0)
        writeFailed();
    outGuard.fd = -1;
    if (::close(out) != 0)
        writeFailed();
}

} // namespace jet::detail
