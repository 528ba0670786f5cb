/*
 * Opens the desktop folder browser at start, or at the file-system root when start is empty, and
 * returns the chosen path cleaned and with native separators; a cancel or a throwing browser gives
 * start back.
 */
#include "ModSysFolder.h"

#include "DzError.h"
#include "IDesktop.h"

#include <QDir>

QString FolderStart;

QString BrowseForFolder(QWidget* owner, const QString& title, int flags, int root, const QString& start)
{
    Q_UNUSED(owner);
    Q_UNUSED(flags);
    Q_UNUSED(root);
    // Recorded before the browser opens, so it is set even when the browser throws.
    FolderStart = start;
    QString chosen;
    try {
        chosen = Desktop().BrowseFolder(title, start.isEmpty() ? QDir::rootPath() : start);
    } catch (...) {
        ErrIgnore("a failing folder browser gives the start folder back, as a cancel does");
        chosen.clear();
    }
    if (chosen.isEmpty())
        return start;
    return QDir::toNativeSeparators(QDir::cleanPath(chosen));
}
