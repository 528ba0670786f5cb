#include "DBEngine.h"
#include "Database.h"

#include "DatabaseImpl.h"
#include "DzError.h"
#include "FileLock.h"
#include "JetBigEndian.h"
#include "JetSideFiles.h"
#include "JetSqlite.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

// The mark of a reason to check a file whole, kept in the file's header, in the field SQLite keeps for the
// application (the user version, offset 60), so that every copy, name and link of the file carries it.

namespace jet {

namespace {
const QString kDb = QStringLiteral("DAO.Database");

constexpr quint32 kMarkTag = 0x445A0000; // the high half tells the field is ours
constexpr qint64 kUserVersionAt = 60;

int markOf(quint32 field)
{
    return (field & 0xFFFF0000) == kMarkTag ? int(field & 0xFFFF) : 0;
}

quint32 be32(const QByteArray& b, qsizetype at)
{
    return detail::be32(reinterpret_cast<const uchar*>(b.constData()) + at);
}
} // namespace

int Database::CheckMark() const
{
    DatabaseImpl& impl = d();
    impl.ensureOpen(kDb);
    detail::Stmt s(impl.db, "PRAGMA user_version", kDb);
    return s.step() ? markOf(quint32(s.int64(0))) : 0;
}

void Database::SetCheckMark(int mark)
{
    DatabaseImpl& impl = d();
    impl.ensureWritable(kDb);
    if (CheckMark() == mark)
        return;
    const quint32 field = mark > 0 ? kMarkTag | quint32(mark & 0xFFFF) : 0;
    // The field is written as a signed number, as SQLite reads it back.
    detail::exec(impl.db, QStringLiteral("PRAGMA user_version = %1").arg(qint32(field)), kDb);
}

int DBEngine::CheckMark(const QString& path)
{
    QByteArray head = detail::fileHead(path, 100);
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return 0;
    // The newest committed copy of the first page in the file's log is the header SQLite reads.
    const QString logPath = path + QStringLiteral("-wal");
    if (QFileInfo(logPath).size() > 0) {
        const detail::SideLog log = detail::readWal(logPath);
        if (const auto first = log.at.find(1); log.sound && first != log.at.end()) {
            QFile l(logPath);
            if (l.open(QIODevice::ReadOnly) && l.seek(first->second)) {
                const QByteArray logged = l.read(100);
                if (logged.size() == 100)
                    head = logged;
            }
        }
    }
    return markOf(be32(head, kUserVersionAt));
}

void DBEngine::SetCheckMark(const QString& path, int mark)
{
    if (CheckMark(path) == mark)
        return;
    Database db = OpenDatabase(path);
    try {
        db.SetCheckMark(mark);
    } catch (...) {
        IgnoreErrors("the error raised by the mark is the one reported", [&] { db.Close(); });
        throw;
    }
    db.Close();
}

} // namespace jet
