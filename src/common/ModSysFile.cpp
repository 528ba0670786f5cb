/*
 * Path helpers and reading of the company logo. CreateFolderAll walks up with parentOf to collect
 * the missing folders and creates them from the top down. PrivateTempFolder gives an owner-only
 * folder in the cache. LogoRead and LogoReadBytes both use openLogo and read the field in 16 KiB
 * chunks, the first into a uniquely named temporary file whose extension comes from pictureSuffix,
 * the second into memory. lastLogoFile keeps the last written file so that the next LogoRead
 * removes it. Failures are thrown as DzError inside try blocks, caught and reported with
 * ErrorShow.
 */
#include "ModSysFile.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ErrorShow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

constexpr qint64 LogoChunk = 16384;

// The parent of a path with "/" separators: "" for a top folder or a bare name.
QString parentOf(const QString& path)
{
    // Examples: "/a/b" gives "/a", "/a" gives "/", "/" gives "", "C:/a" gives "C:/", "C:/" gives
    // "" and "a" gives "".
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    if (i < 0)
        return QString();
    if (i == 0)
        return path.size() > 1 ? QStringLiteral("/") : QString();
    const QString up = path.left(i);
    if (up.endsWith(QLatin1Char(':')))
        return path.size() > i + 1 ? up + QLatin1Char('/') : QString();
    return up;
}

// The kind of picture by its first bytes, for the file name's extension.
QString pictureSuffix(const QByteArray& head)
{
    // Only the leading bytes are compared, so a head shorter than a signature matches nothing and
    // ends up as ".tmp".
    if (head.startsWith("\x89PNG"))
        return QStringLiteral(".png");
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral(".jpg");
    if (head.startsWith("GIF8"))
        return QStringLiteral(".gif");
    if (head.startsWith("BM"))
        return QStringLiteral(".bmp");
    if (head.startsWith(QByteArray("\x00\x00\x01\x00", 4)))
        return QStringLiteral(".ico");
    if (head.startsWith("\xD7\xCD\xC6\x9A"))
        return QStringLiteral(".wmf");
    return QStringLiteral(".tmp");
}

QString& lastLogoFile()
{
    // A function-local static, so one path is shared by every LogoRead call in the process.
    static QString path;
    return path;
}

// Opens "SELECT logo FROM dbfir" and leaves it on the first row; false when there is no logo.
bool openLogo(const jet::Database& database, jet::Recordset& rs, qint64& size)
{
    jet::Database db = database;
    rs = db.OpenRecordset(QStringLiteral("SELECT logo FROM dbfir"), jet::dbOpenSnapshot);
    if (rs.Eof())
        return false;
    // A field of 0 or 1 bytes counts as no logo; on false rs may still be open, and the callers
    // close it.
    size = rs.Fields(0).FieldSize();
    return size > 1;
}

} // namespace

void PathSplit(const QString& path, QString& folder, QString& file)
{
    qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    // Where the platform separator is "\", the later of the two separators wins.
    if (QDir::separator() != QLatin1Char('/'))
        i = std::max(i, path.lastIndexOf(QDir::separator()));
    if (i < 0) {
        folder.clear();
        file = path;
        return;
    }
    folder = path.left(i);
    file = path.mid(i + 1);
}

bool CreateFolderAll(const QString& path)
{
    try {
        if (path.trimmed().isEmpty())
            return false;
        // cleanPath normalises the path, e.g. "a//b/" becomes "a/b", so parentOf sees no empty
        // parts.
        const QString target = QDir::cleanPath(QDir::fromNativeSeparators(path));
        if (QFileInfo(target).isDir())
            return true;
        QStringList missing;
        QString cur = target;
        // For "/x/y/z" when only "/x" exists, missing holds "/x/y/z" and "/x/y", which are then
        // created in reverse order. For a relative "a/b" with no "a", parentOf("a") is "" and
        // nothing is created.
        while (!QFileInfo(cur).isDir()) {
            missing.append(cur);
            cur = parentOf(cur);
            if (cur.isEmpty())
                return false;
        }
        for (qsizetype i = missing.size() - 1; i >= 0; --i) {
            if (!QDir().mkdir(missing.at(i)))
                throw DzError(
                    75,
                    QStringLiteral("Path/File access error: %1").arg(QDir::toNativeSeparators(missing.at(i))),
                    AppProductName());
        }
        // The folder is checked again rather than trusting that mkdir succeeded.
        return QFileInfo(target).isDir();
    } catch (...) {
        ErrorShow(QStringLiteral("CreateFolderAll"));
        return false;
    }
}

QString PrivateTempFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache/") + AppProductName();
    const QString folder = base + QStringLiteral("/tmp");
    if (!QDir().mkpath(folder))
        throw DzError(75, QStringLiteral("Path/File access error: %1").arg(QDir::toNativeSeparators(folder)),
                      AppProductName());
    // Read, write and search for the owner only, applied on every call, also to a folder that
    // already existed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

void LogoRead(const jet::Database& database, QString& path)
{
    path.clear();
    jet::Recordset rs;
    QString written;
    try {
        qint64 size = 0;
        if (!openLogo(database, rs, size)) {
            if (rs)
                rs.Close();
            return;
        }
        const jet::Field field = rs.Fields(0);
        // The extension comes from the first 8 bytes; QTemporaryFile replaces XXXXXX with
        // characters that make the name unique.
        QTemporaryFile file(PrivateTempFolder() + QStringLiteral("/logo-XXXXXX") +
                            pictureSuffix(field.GetChunk(0, 8)));
        // The file must outlive this object; the next call or the catch block removes it.
        file.setAutoRemove(false);
        if (!file.open())
            throw DzError(75, QStringLiteral("Path/File access error"), AppProductName());
        written = file.fileName();
        // The remainder first, then whole pieces, so that no piece is ever empty.
        qint64 offset = 0;
        // For size 40000 the first piece is 40000 % 16384 = 7232, then two pieces of 16384; a size
        // of 32768 gives two pieces of 16384.
        qint64 piece = size % LogoChunk;
        if (piece == 0)
            piece = LogoChunk;
        while (offset < size) {
            const QByteArray bytes = field.GetChunk(offset, piece);
            // A short read or a short write counts as disk full and leaves through the catch
            // block, which removes the partial file.
            if (bytes.size() != piece || file.write(bytes) != piece)
                throw DzError(61, QStringLiteral("Disk full"), AppProductName());
            offset += piece;
            piece = LogoChunk;
        }
        if (!file.flush())
            throw DzError(61, QStringLiteral("Disk full"), AppProductName());
        file.close();
        if (rs)
            rs.Close();
        // The previous file is removed only after the new one is complete, and never when it has
        // the same name.
        if (!lastLogoFile().isEmpty() && lastLogoFile() != written)
            QFile::remove(lastLogoFile());
        lastLogoFile() = written;
        path = written;
    } catch (...) {
        path.clear();
        if (!written.isEmpty())
            QFile::remove(written);
        ErrorShow(QStringLiteral("LogoRead"));
        IgnoreErrors("the failure was reported; closing the recordset after it may fail too", [&] {
            if (rs)
                rs.Close();
        });
    }
}

bool LogoReadBytes(const jet::Database& database, QByteArray& bytes)
{
    bytes.clear();
    jet::Recordset rs;
    try {
        qint64 size = 0;
        if (openLogo(database, rs, size)) {
            const jet::Field field = rs.Fields(0);
            bytes.reserve(size);
            // Pieces are taken from the start, the last one shorter: 40000 reads 16384, 16384,
            // 7232.
            for (qint64 offset = 0; offset < size; offset += LogoChunk)
                bytes += field.GetChunk(offset, std::min(LogoChunk, size - offset));
            if (bytes.size() != size)
                throw DzError(61, QStringLiteral("Read error"), AppProductName());
        }
        if (rs)
            rs.Close();
        // No logo leaves bytes empty and gives false without reporting anything.
        return !bytes.isEmpty();
    } catch (...) {
        bytes.clear();
        ErrorShow(QStringLiteral("LogoRead"));
        IgnoreErrors("the failure was reported; closing the recordset after it may fail too", [&] {
            if (rs)
                rs.Close();
        });
        return false;
    }
}
