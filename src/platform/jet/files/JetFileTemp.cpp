// The temporary files beside a target that new files are written in before they are moved in, and the
// owner, group and permissions they take from the file they stand for.
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"
#include "JetLogOrigin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

// This process may give its files to another owner and any group (an administrator's power over owners).
bool mayGiveAway()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    return ::syscall(SYS_capget, &header, caps) == 0 && (caps[0].effective & (1u << CAP_CHOWN));
}

// Gives the file st (this login's, open on fd, else named by name) from's owner and group where this process
// may (shareOwnership).
void takeOwnership(const struct stat& from, const struct stat& st, const QByteArray& name, int fd)
{
    const bool away = mayGiveAway();
    const bool member = memberOf(from.st_gid);
    const uid_t uid = from.st_uid != st.st_uid && away ? from.st_uid : uid_t(-1);
    const gid_t gid = from.st_gid != st.st_gid && (away || member) ? from.st_gid : gid_t(-1);
    if (uid == uid_t(-1) && gid == gid_t(-1))
        return;
    const auto give = [&](uid_t u, gid_t g) {
        return (fd >= 0 ? ::fchown(fd, u, g) : ::lchown(name.constData(), u, g)) == 0;
    };
    if (give(uid, gid))
        return;
    // Where the owner cannot be given (a share that maps root to no one), the group alone.
    if (uid != uid_t(-1) && gid != gid_t(-1) && member && give(uid_t(-1), gid))
        return;
    ignoreErrno("the file keeps this login's owner or group: a maintenance route says so where it matters");
}

} // namespace

bool memberOf(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(size_t(n), 0);
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == group)
            return true;
    return false;
}

// The mark in the names of this layer's temporary files: ".<target>.~dz~XXXXXX.<kind>".
const QString kTempMark = QStringLiteral(".~dz~");

QString tempFileBeside(const QString& target, const char* kind)
{
    const QFileInfo fi(target);
    requireWritableFolder(fi.absolutePath(), kEngine);
    // Made private (0600): a copy is written whole before it gets the permissions of what it becomes,
    // which may not let even its owner write (a register of 0444).
    QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + kTempMark +
                       QStringLiteral("XXXXXX.") + QLatin1String(kind));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        raise(ErrFolderNotWritable, kEngine, QDir::toNativeSeparators(fi.absolutePath()));
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

void shareOwnership(const QByteArray& database, const QByteArray& file, int fd)
{
    struct stat db, st;
    if (::stat(database.constData(), &db) != 0)
        return;
    if ((fd >= 0 ? ::fstat(fd, &st) : ::lstat(file.constData(), &st)) != 0 || st.st_uid != ::geteuid() ||
        !S_ISREG(st.st_mode))
        return;
    takeOwnership(db, st, file, fd);
}

void giveRights(const QString& file, const QString& from)
{
    // Temporary files are private; a database file that replaces or joins others must not be.
    const QByteArray name = QFile::encodeName(file);
    mode_t mode = 0;
    struct stat src;
    if (!from.isEmpty() && ::stat(QFile::encodeName(from).constData(), &src) == 0) {
        // The owner and group first: giving them may clear the set-id bits the mode then sets.
        shareOwnership(QFile::encodeName(from), name);
        mode = src.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(name.constData(), mode) != 0)
        raise(ErrDiskOrNetwork, kEngine);
}

} // namespace jet::detail
