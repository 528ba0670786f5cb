// The temporary files beside a target that new files are written in before they are moved in.
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

} // namespace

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

} // namespace jet::detail
