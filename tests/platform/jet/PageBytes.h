/*
 * Builds small SQLite files and edits their bytes directly. Sql wraps one connection that runs
 * statements, reads rows as a key plus a typed text of the other columns, and lists a b-tree's
 * pages through dbstat. Bytes holds a whole file in memory and works out offsets from 1 KB pages
 * and SQLite's page header layout. A test loads a file into Bytes, changes bytes with put16 or
 * put32 at offsets from cell or pointer, saves it back and reads it again through Sql.
 */
#pragma once

// Small files made with SQLite and damaged byte by byte in memory, for the repair's tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sqlite3.h>

#include <map>
#include <utility>
#include <vector>

namespace pagebytes {

using Rows = std::map<qint64, QByteArray>;

// Owns one connection and closes it in the destructor; copying is deleted so that two objects
// cannot close the same handle.
class Sql
{
public:
    explicit Sql(const QString& path, bool write = false)
    {
        // Any failure to open ends the whole test process through qFatal; the read-only mode
        // cannot create a missing file.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                            write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Sql() { sqlite3_close_v2(db); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    void exec(const QString& sql) const
    {
        char* err = nullptr;
        // sqlite3_exec runs each statement of a multi-statement text in turn and stops at the
        // first error, which is fatal here.
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), err);
    }
    // Each row: the first column and the others joined.
    std::vector<std::pair<qint64, QByteArray>> rows(const QString& sql) const
    {
        std::vector<std::pair<qint64, QByteArray>> out;
        sqlite3_stmt* st = nullptr;
        // A statement that fails to prepare gives an empty list, not an error.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QByteArray rest;
            for (int c = 1; c < sqlite3_column_count(st); ++c) {
                // Each column becomes type:text|, where type is SQLite's column type number:
                // integer 5 gives "1:5|" and text '5' gives "3:5|", so comparing rows compares
                // types as well as values.
                rest += QByteArray::number(sqlite3_column_type(st, c)) + ':';
                rest += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                rest += '|';
            }
            out.emplace_back(sqlite3_column_int64(st, 0), rest);
        }
        sqlite3_finalize(st);
        return out;
    }
    Rows table(const QString& name) const
    {
        Rows r;
        // Keyed by rowid, so the rows come out in key order.
        for (const auto& [k, v] : rows(QStringLiteral("SELECT _rowid_, * FROM %1").arg(name)))
            r[k] = v;
        return r;
    }
    // The pages of a b-tree in SQLite's own order (root first), and of them the leaves.
    std::vector<int> pages(const QString& name, bool leavesOnly = false) const
    {
        std::vector<int> out;
        // dbstat is SQLite's virtual table of b-tree pages; ordering by path lists the root first
        // and then each subtree in turn.
        for (const auto& [n, w] : rows(QStringLiteral("SELECT pageno, pagetype FROM dbstat WHERE name = '%1' "
                                                      "ORDER BY path")
                                           .arg(name))) {
            // rows() hands pagetype back as text, hence the "3:" prefix on "leaf".
            if (!leavesOnly || w.startsWith("3:leaf"))
                out.push_back(int(n));
        }
        return out;
    }
    // The keys on each leaf of a table, its leaves in key order.
    std::map<int, std::vector<qint64>> leafKeys(const QString& table) const
    {
        std::map<int, std::vector<qint64>> out;
        const Rows all = this->table(table);
        auto key = all.begin();
        for (const auto& [n, w] : rows(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = '%1' AND "
                                                      "pagetype = 'leaf' ORDER BY path")
                                           .arg(table))) {
            // ncell arrives as, say, "1:37|"; mid(2) and chopped(1) leave 37, and the next 37 keys
            // in ascending order are assigned to this leaf.
            for (int c = w.mid(2).chopped(1).toInt(); c > 0 && key != all.end(); --c, ++key)
                out[int(n)].push_back(key->first);
        }
        return out;
    }
    sqlite3* db = nullptr;
};

constexpr int kPage = 1024;

// Big-endian, as SQLite stores integers in its file: bytes 00 00 01 02 read as 258.
inline quint32 be32(const QByteArray& b, int at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) |
           (quint32(uchar(b[at + 2])) << 8) | quint32(uchar(b[at + 3]));
}

inline int be16(const QByteArray& b, int at)
{
    return (int(uchar(b[at])) << 8) | int(uchar(b[at + 1]));
}

inline void put16(QByteArray& b, int at, int v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

inline void put32(QByteArray& b, int at, quint32 v)
{
    // Shifts of 24, 16, 8 and 0 write the most significant byte first, matching be32.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

// The bytes of a file, edited in memory and written back.
struct Bytes
{
    QByteArray b;
    // Pages count from 1, so page 3 starts at byte 2048.
    int at(int page) const { return (page - 1) * kPage; }
    // Page 1 begins with the 100-byte file header, so its page header starts at byte 100.
    int head(int page) const { return at(page) + (page == 1 ? 100 : 0); }
    // The cell count is stored at byte 3 of the page header.
    int count(int page) const { return be16(b, head(page) + 3); }
    // In SQLite's format, 13 marks a table leaf and 10 an index leaf.
    bool leaf(int page) const { return uchar(b[head(page)]) == 13 || uchar(b[head(page)]) == 10; }
    // The offset in the file of the page's cell c.
    int cell(int page, int c) const { return at(page) + be16(b, pointer(page, c)); }
    // The cell pointer array follows an 8-byte leaf header or a 12-byte interior header: the
    // pointer to cell 1 of leaf page 2 is at 1024 + 8 + 2 = 1034.
    int pointer(int page, int c) const { return head(page) + (leaf(page) ? 8 : 12) + 2 * c; }
    bool load(const QString& path)
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        b = in.readAll();
        return true;
    }
    bool save(const QString& path) const
    {
        QFile out(path);
        // Opening WriteOnly truncates the file, so it ends up holding exactly b; returns false if
        // the file cannot be opened or the write is short.
        return out.open(QIODevice::WriteOnly) && out.write(b) == b.size();
    }
};

} // namespace pagebytes
