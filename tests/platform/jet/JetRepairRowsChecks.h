#pragma once

// The checks the repair tests of rows make: every saved row against the rows before the damage, and what
// SQLite reads of each leaf as a file of its own.
#include "JetTestDb.h"
#include "PageBytes.h"
#include "jet/pages/JetPageFile.h"
#include "jet/pages/JetSalvageTrees.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <map>
#include <set>

namespace repairrows {

using namespace jet;
using namespace pagebytes;

// A new file of 1 KB pages in dir made by the statements; gives its path and the rows of its tables.
inline QString makeFile(const QTemporaryDir& dir, const QString& name, const QString& sql,
                        const QStringList& tables, std::map<QString, Rows>& rows)
{
    const QString p = dir.filePath(name + QStringLiteral(".db"));
    QFile::remove(p);
    Sql s(p, true);
    s.exec(QStringLiteral("PRAGMA page_size = 1024; PRAGMA journal_mode = DELETE;") + sql);
    for (const QString& t : tables)
        rows[t] = s.table(t);
    return p;
}

// Every saved row is its table's own with its own values (or, where the loss says rows may be old, a
// row deleted before the damage, of the keys deleted); rows of intact pages are saved; the loss said is
// never below the loss and exact only when it is the loss.
inline void checkRepair(const QString& path, const std::map<QString, Rows>& before,
                 const std::map<QString, std::set<qint64>>& mayLose, RepairResult& result,
                 const std::set<qint64>& deleted = {})
{
    try {
        result = DBEngine::RepairDatabase(path);
    } catch (const DzError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.number()).arg(e.description())));
    }
    Sql s(path);
    for (const auto& [t, rows] : before) {
        const Rows now = s.table(t);
        const auto said = std::find_if(result.losses.begin(), result.losses.end(),
                                       [&](const RepairLoss& l) { return l.table == t; });
        qint64 kept = 0;
        for (const auto& [k, v] : now) {
            if (!rows.count(k) && deleted.count(k)) {
                QVERIFY2(said != result.losses.end() && said->mayBeOld,
                         qPrintable(QStringLiteral("%1: deleted row %2 back, not said").arg(t).arg(k)));
                continue;
            }
            QVERIFY2(rows.count(k), qPrintable(QStringLiteral("%1: row %2 never was there").arg(t).arg(k)));
            QVERIFY2(v == rows.at(k), qPrintable(QStringLiteral("%1: row %2 holds %3").arg(t).arg(k).arg(
                                          QString::fromUtf8(v))));
            ++kept;
        }
        const std::set<qint64> none;
        const std::set<qint64>& may = mayLose.count(t) ? mayLose.at(t) : none;
        for (const auto& [k, v] : rows)
            QVERIFY2(now.count(k) || may.count(k),
                     qPrintable(QStringLiteral("%1: row %2 not saved").arg(t).arg(k)));
        const qint64 lost = qint64(rows.size()) - kept;
        if (lost == 0) {
            if (said != result.losses.end())
                QVERIFY2(!said->exact && said->lost() == 0, qPrintable(t + QStringLiteral(": a loss said")));
            continue;
        }
        QVERIFY2(said != result.losses.end(), qPrintable(t + QStringLiteral(" lost rows, not named")));
        QVERIFY2(said->lost() <= lost,
                 qPrintable(QStringLiteral("%1: at least %2, lost %3").arg(t).arg(said->lost()).arg(lost)));
        if (said->exact)
            QCOMPARE(said->lost(), lost);
        if (said->most >= 0)
            QVERIFY2(said->most >= lost,
                     qPrintable(QStringLiteral("%1: at most %2, lost %3").arg(t).arg(said->most).arg(lost)));
    }
}

// The key a new row of the table gets.
inline qint64 nextKey(const QString& path, const QString& insert, const QString& table)
{
    Database db = DBEngine::OpenDatabase(path);
    db.Execute(insert);
    db.Close();
    Sql s(path);
    return s.rows(QStringLiteral("SELECT max(_rowid_) FROM %1").arg(table)).front().first;
}


// The rows of before that SQLite's own recovery can give back: those whose cells SQLite reads as they
// were on a table leaf of the file that the freelist, as far as its trunks read, does not list. Each such
// page is read by SQLite as the root of a table of as many columns (the first its key) in a file of its
// own; a page SQLite cannot read gives nothing.
inline Rows recoverable(const QString& path, const Rows& before, int columns)
{
    Bytes f;
    if (!f.load(path))
        qFatal("cannot read %s", qPrintable(path));
    const int pages = int(f.b.size() / kPage);
    std::set<int> listed;
    for (int trunk = int(be32(f.b, 32)); trunk > 0 && trunk <= pages && !listed.count(trunk);) {
        listed.insert(trunk);
        const int n = int(be32(f.b, f.at(trunk) + 4));
        for (int i = 0; i < n && i < kPage / 4 - 2; ++i)
            listed.insert(int(be32(f.b, f.at(trunk) + 8 + 4 * i)));
        trunk = int(be32(f.b, f.at(trunk)));
    }
    const QString one = path + QStringLiteral(".strona");
    QFile::remove(one);
    QString table = QStringLiteral("id INTEGER PRIMARY KEY");
    for (int c = 1; c < columns; ++c)
        table += QStringLiteral(", c%1").arg(c);
    Sql(one, true).exec(QStringLiteral("PRAGMA page_size = 1024; PRAGMA journal_mode = DELETE;"
                                       "CREATE TABLE t (%1);")
                            .arg(table));
    Bytes page;
    if (!page.load(one) || page.b.size() != 2 * kPage)
        qFatal("cannot make a file of one page");
    Rows found;
    for (int n = 2; n <= pages; ++n) {
        if (listed.count(n) || uchar(f.b[f.at(n)]) != 13)
            continue;
        page.b.replace(kPage, kPage, f.b.mid(f.at(n), kPage));
        if (!page.save(one))
            qFatal("cannot write %s", qPrintable(one));
        for (const auto& [k, v] : Sql(one).rows(QStringLiteral("SELECT _rowid_, * FROM t"))) {
            const auto was = before.find(k);
            if (was != before.end() && was->second == v)
                found[k] = v;
        }
    }
    return found;
}


} // namespace repairrows
