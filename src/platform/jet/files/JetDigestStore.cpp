#include "JetDigestStore.h"

#include "JetLogOrigin.h"
#include "JetOriginRecord.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace jet::detail {

namespace {

const char kVersion[] = "zawartosc v1 ";

// "zawartosc v1 <dev> <inode> <size> <mtime ns> <ctime ns> <digest>\n": 16 hex each, the digest 32.
QByteArray entryFor(const struct stat& st)
{
    return QByteArray(kVersion) + hex16(quint64(st.st_dev)) + ' ' + hex16(quint64(st.st_ino)) + ' ' +
           hex16(quint64(st.st_size)) + ' ' + hex16(mtimeNs(st)) + ' ' + hex16(ctimeNs(st)) + ' ';
}

constexpr int kEntry = 13 + 5 * 17 + 32 + 1;

// A folder of this login's alone: made so where it is missing, else his and written by no one else.
bool privateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0)
        return true;
    errno = EPERM; // another's, or open to others: what it holds is not believed
    return false;
}

// The store's folder, made where it is missing; empty where it is not this login's alone.
QByteArray folder()
{
    const QByteArray cache =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    if (cache.isEmpty()) {
        errno = ENOENT; // no home to keep it in
        return QByteArray();
    }
    const QByteArray program = cache + "/Deruroraz";
    const QByteArray store = program + "/zawartosc";
    if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST)
        return QByteArray();
    return privateFolder(program) && privateFolder(store) ? store : QByteArray();
}

QByteArray entryName(const struct stat& st)
{
    return hex16(quint64(st.st_dev)) + '-' + hex16(quint64(st.st_ino));
}

} // namespace

std::optional<ContentDigest> storedDigest(const struct stat& st)
{
    const QByteArray store = folder();
    if (store.isEmpty())
        return std::nullopt;
    const QByteArray name = store + '/' + entryName(st);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes(kEntry + 1, '\0');
    struct stat own;
    // Only a file of this login's that no one else may write is believed.
    const ssize_t n = ::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && own.st_uid == ::geteuid() &&
                              (own.st_mode & 022) == 0
                          ? ::pread(fd, bytes.data(), size_t(bytes.size()), 0)
                          : -1;
    ::close(fd);
    const QByteArray head = entryFor(st);
    if (n != kEntry || !bytes.startsWith(head) || bytes.at(kEntry - 1) != '\n')
        return std::nullopt;
    return ContentDigest::fromHex(bytes.mid(head.size(), 32));
}

void storeDigest(const struct stat& st, const ContentDigest& digest)
{
    const QByteArray store = folder();
    if (store.isEmpty()) {
        ignoreErrno("a digest not kept in this login's store is learned again at the register's next write");
        return;
    }
    const QByteArray name = store + '/' + entryName(st);
    QByteArray temp = name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        ignoreErrno("a digest not kept in this login's store is learned again at the register's next write");
        return;
    }
    const QByteArray entry = entryFor(st) + digest.toHex() + '\n';
    const bool written = ::write(fd, entry.constData(), size_t(entry.size())) == ssize_t(entry.size());
    // A new entry takes the old one's place whole: a reader sees one or the other.
    if (::close(fd) != 0 || !written || ::rename(temp.constData(), name.constData()) != 0) {
        ignoreErrno("a digest not kept in this login's store is learned again at the register's next write");
        ::unlink(temp.constData());
    }
}

} // namespace jet::detail
