// The refusals of a path before anything is done with it: what it names, the folder it lies in, its owner.
#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace jet::detail {

namespace {

// The source named by the errors syncPath raises.
const QString kEngine = QStringLiteral("DAO.DBEngine");

// What a stat mode names, in the words of the refusal ("to nie jest plik, lecz ...").
QString kindOf(mode_t mode)
{
    // Type bits matching no case still reach the message, printed in octal.
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return QStringLiteral("folder");
    case S_IFIFO:
        return QStringLiteral("kolejka FIFO");
    case S_IFSOCK:
        return QStringLiteral("gniazdo");
    case S_IFCHR:
        return QStringLiteral("urządzenie znakowe");
    case S_IFBLK:
        return QStringLiteral("urządzenie blokowe");
    case S_IFLNK:
        return QStringLiteral("dowiązanie symboliczne");
    case 0150000: // a door of Solaris
        return QStringLiteral("punkt wywołań między procesami (door)");
    case 0160000: // a whiteout of a union mount
        return QStringLiteral("znacznik usuniętego pliku (whiteout)");
    default:
        return QStringLiteral("obiekt systemu plików nieznanego rodzaju (kod rodzaju 0%1)")
            .arg(unsigned(mode & S_IFMT), 0, 8);
    }
}

} // namespace

QString userName(uid_t uid)
{
    struct passwd pw;
    struct passwd* found = nullptr;
    // A fixed 16 KiB buffer for getpwuid_r; when no entry or name is found, a phrase with the
    // numeric uid is used instead.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("o numerze %1").arg(uid);
}

QString ownerName(const QString& path)
{
    struct stat st;
    // lstat, so a symbolic link gives its own owner rather than its target's; empty when the path
    // cannot be stated.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return userName(st.st_uid);
}

void requireRegularFile(const QString& path, const QString& source)
{
    struct stat st;
    if (path.isEmpty())
        return;
    QString kind;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // Links that lead back to themselves name nothing that could ever be opened.
        if (errno != ELOOP)
            return;
        kind = QStringLiteral("pętla dowiązań symbolicznych");
    } else if (S_ISREG(st.st_mode)) {
        return;
    } else {
        kind = kindOf(st.st_mode);
    }
    raise(ErrNotARegularFile, source, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), kind);
}

long writeRefusal(const QString& path, bool folder)
{
    // AT_EACCESS checks with the effective ids; a folder needs search permission as well as write
    // permission to make entries in it.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), folder ? W_OK | X_OK : W_OK, AT_EACCESS) ==
        0)
        return 0;
    // A read-only filesystem is reported as such rather than as a permission refusal.
    if (errno == EROFS)
        return ErrDiskReadOnly;
    return folder ? ErrFolderNotWritable : ErrFileReadOnly;
}

void requireWritableFile(const QString& path, const QString& source)
{
    const long n = writeRefusal(path, false);
    if (n == 0)
        return;
    const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    struct stat st;
    // A file owned by another user gets a message naming that owner; any other case raises the
    // plain refusal.
    if (n == ErrFileReadOnly && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
        st.st_uid != ::geteuid())
        throw DzError(ErrFileReadOnly,
                      QStringLiteral("Plik bazy danych '%1' należy do użytkownika %2, który nie dał Ci prawa "
                                     "zapisu w nim: możesz go tylko odczytywać. Aby w nim zapisywać, poproś "
                                     "właściciela pliku lub administratora o prawo zapisu.")
                          .arg(name, userName(st.st_uid)),
                      source)
            .withFile(path);
    raise(n, source, name);
}

bool unremovableHere(const QString& path)
{
    struct stat file, folder;
    // True only when the file sits in a sticky folder, neither the file nor the folder belongs to
    // the effective user, and the process lacks CAP_FOWNER; a failed stat or lstat counts as
    // removable.
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0 ||
        ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0 ||
        !(folder.st_mode & S_ISVTX))
        return false;
    const uid_t me = ::geteuid();
    if (file.st_uid == me || folder.st_uid == me)
        return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    // A failing capget counts as lacking the capability; CAP_FOWNER lies in the first 32-bit word
    // of the sets.
    return ::syscall(SYS_capget, &header, caps) != 0 || !(caps[0].effective & (1u << CAP_FOWNER));
}

void requireWritableFolder(const QString& folder, const QString& source)
{
    if (const long n = writeRefusal(folder, true))
        raise(n, source, QDir::toNativeSeparators(folder));
}

void requireOwnFile(const QString& path, const QString& source, const QString& action)
{
    struct stat st;
    // Files that cannot be stated and files of the effective user pass.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid == ::geteuid())
        return;
    const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Without an action the plain error is raised; with one, the message names it.
    if (action.isEmpty())
        raise(ErrNotOwner, source, name, userName(st.st_uid));
    throw DzError(ErrNotOwner,
                  QStringLiteral("Nie można %1 pliku '%2': należy on do użytkownika %3, a ta operacja "
                                 "zastąpiłaby go plikiem innego właściciela. Może ją wykonać tylko "
                                 "właściciel pliku.")
                      .arg(action, name, userName(st.st_uid)),
                  source);
}

bool headerVersionsKnown(const QByteArray& head)
{
    // Bytes 18 and 19 of a SQLite header are the write and read versions, and only 1 and 2 are
    // accepted.
    const auto known = [](char v) { return v == 1 || v == 2; };
    return head.size() >= 20 && known(head.at(18)) && known(head.at(19));
}

QByteArray untouchedUri(const QString& path)
{
    // Percent-encodes the absolute path with slashes left as they are, and opens read-only.
    QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro";
    const QByteArray head = fileHead(path, 20);
    // A head shorter than 20 bytes, or one not marked 2, gets the plain read-only URI.
    if (head.size() == 20 && head.at(18) == 2) { // write-ahead log mode
        if (QFileInfo::exists(path + QStringLiteral("-wal")) &&
            QFileInfo::exists(path + QStringLiteral("-shm")))
            uri += "&readonly_shm=1"; // the log is read, its shared memory neither made nor written
        else
            uri += "&immutable=1"; // the file as it stands: no log or shared memory is made
    }
    return uri;
}

void syncPath(const QString& path)
{
    // fsync needs an open descriptor, and a read-only one serves; it is closed before the result
    // is checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        raise(ErrDiskOrNetwork, kEngine);
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        raise(ErrDiskOrNetwork, kEngine);
}

} // namespace jet::detail
