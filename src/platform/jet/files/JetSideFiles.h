#pragma once

#include <QFile>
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
    bool sound = false;      // the header holds (magic, page size, checksum), or committed frames check out
    bool headerWhole = true; // a log's header is as SQLite reads it (its version and checksum hold)
    int pageSize = 0;
    quint32 pages = 0;            // the database's pages read through it; 0: as the file has them
    std::map<quint32, qint64> at; // page number -> offset of its content in the log
    qint64 end = 0;               // a log's bytes to the end of its last commit frame counted
};
SideLog readJournal(const QString& path);
// upTo: only the frames within the log's first upTo bytes count (all when negative). Unchecked, the frames'
// checksums are not computed and only their headers are read: for a log this process's SQLite is writing,
// whose frames are whole.
SideLog readWal(const QString& path, qint64 upTo = -1, bool checked = true);

// Writes the log's pages (a journal's original pages, a log's newest committed frames) into out, cut or
// grown to the page count the log gives.
void writeLogPages(QFile& out, const QString& logPath, const SideLog& log);
// Writes target (an existing file) as file read through the log.
void writeThrough(const QString& file, const QString& logPath, const SideLog& log, const QString& target);

} // namespace jet::detail
