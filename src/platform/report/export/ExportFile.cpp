/*
 * Writes export files through a temporary file beside the target, renamed over it only after the
 * write returns.
 */
#include "ExportFile.h"

#include "DzError.h"
#include "ExportFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace report {

namespace {

[[noreturn]] void fail(const QString& path, const QString& why)
{
    throw DzError(ErrExportFile, QStringLiteral("Nie można zapisać pliku \"%1\": %2").arg(path, why),
                  QStringLiteral("Raport"));
}

} // namespace

void ExportAtomically(const QString& path, const std::function<void(const QString& temporaryPath)>& write)
{
    const QFileInfo target(path);
    // A dot-prefixed name in the target's own folder keeps the rename on one file system, where
    // std::rename can replace the target in one step.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        fail(path, temporary.errorString());
    const QString temporaryPath = temporary.fileName();
    temporary.close();
    // The file stays ours until the rename; a failure below removes it with the object.
    write(temporaryPath);
    // An existing target's permissions carry over; a new file gets owner read-write and read for
    // group and others.
    QFile::setPermissions(temporaryPath, target.exists() ? QFile::permissions(path)
                                                         : QFile::ReadOwner | QFile::WriteOwner |
                                                               QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(path).constData()) != 0)
        fail(path, QString::fromLocal8Bit(std::strerror(errno)));
    // After the rename nothing of ours is left at the temporary path, so the object must not
    // remove it.
    temporary.setAutoRemove(false);
}

void ExportBytes(const QString& path, const QByteArray& bytes)
{
    ExportAtomically(path, [&](const QString& temporaryPath) {
        QFile file(temporaryPath);
        // A short write or a failed flush fails too; the throw goes through ExportAtomically,
        // whose temporary file is then removed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
            !file.flush())
            fail(temporaryPath, file.errorString());
        file.close();
    });
}

} // namespace report
