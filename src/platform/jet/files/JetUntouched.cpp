#include "JetUntouched.h"

#include "FileLock.h"

#include <QFileInfo>
#include <QUrl>

namespace jet::detail {

bool headerVersionsKnown(const QByteArray& head)
{
    const auto known = [](char v) { return v == 1 || v == 2; };
    return head.size() >= 20 && known(head.at(18)) && known(head.at(19));
}

QByteArray untouchedUri(const QString& path)
{
    QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro";
    const QByteArray head = fileHead(path, 20);
    if (head.size() == 20 && head.at(18) == 2) { // write-ahead log mode
        if (QFileInfo::exists(path + QStringLiteral("-wal")) &&
            QFileInfo::exists(path + QStringLiteral("-shm")))
            uri += "&readonly_shm=1"; // the log is read, its shared memory neither made nor written
        else
            uri += "&immutable=1"; // the file as it stands: no log or shared memory is made
    }
    return uri;
}

} // namespace jet::detail
