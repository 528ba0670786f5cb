#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace jet::detail {

// The pages a rollback journal (-journal) or a write-ahead log (-wal) gives the database beside it, read
// as SQLite's file format documents them, every value checked: a journal's original pages up to the first
// record whose checksum fails, a log's newest frame of each page up to its last commit frame whose salt and
// cumulative checksum hold.
struct SideLog
{
    bool sound = false; // the header holds (magic, page size, checksum)
    int pageSize = 0;
    quint32 pages = 0;             // the database's pages read through it; 0: as the file has them
    std::map<quint32, qint64> at;  // page number -> offset of its content in the log
};
SideLog readJournal(const QString& path);
SideLog readWal(const QString& path);

// The journals beside a database and what was done with them: the file to read (the database as it
// stands, or a temporary copy of it read through the journals that belong to it) and the suffixes of the
// journals set aside (another file's, or their pages or checksums do not hold).
struct SideFiles
{
    QString source;
    bool temporary = false; // source is a temporary copy, removed by the caller
    QStringList foreign;
};
// A journal belongs to the file when its page size is the file's, its checksums hold and the file read
// through it is this layer's database (its metadata table or one of structureTables) holding, table by
// table, at least the rows it holds without it. Nothing is written to or beside target.
SideFiles judgeSideFiles(const QString& target, const QStringList& structureTables);

} // namespace jet::detail
