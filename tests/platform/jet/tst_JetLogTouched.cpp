// The check of a file and of the file read through a log of unknown origin where the log can make the two
// differ: what it finds against SQLite's integrity check of each reading whole, the rows it finds added,
// removed and changed against plain SQLite's, damage made where the log touches the file and elsewhere,
// and the pages it reads against the size of the register.
#include "JetMaintenanceFixture.h"

#include <QtTest>

#include "jet/files/JetLogCheck.h"
#include "jet/files/JetLogReading.h"
#include "jet/files/JetLogTouched.h"
#include "jet/files/JetSideFiles.h"
#include "jet/files/JetSideLogs.h"

#include <iterator>
#include <map>
#include <random>

namespace {

constexpr int kPageSize = 4096;

// The pages of a -wal rewritten in place, its checksums made again so that SQLite and the layer read the
// frames as whole: edit gets the newest frame of each page.
bool rewriteWal(const QString& wal, const std::function<void(quint32, QByteArray&)>& edit)
{
    QFile f(wal);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.size() < 32)
        return false;
    const auto word = [&bytes](qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
    const bool big = (word(0) & 1) != 0;
    const qsizetype pageSize = qsizetype(word(8));
    const qsizetype frame = 24 + pageSize;
    std::map<quint32, qsizetype> newest;
    for (qsizetype at = 32; at + frame <= bytes.size(); at += frame)
        newest[word(at)] = at;
    for (const auto& [page, at] : newest) {
        QByteArray content = bytes.mid(at + 24, pageSize);
        edit(page, content);
        bytes.replace(at + 24, pageSize, content);
    }
    // The checksums, cumulative from the header's, over each frame's first 8 bytes and its page.
    quint32 s1 = 0;
    quint32 s2 = 0;
    const auto sum = [&](qsizetype from, qsizetype n) {
        for (qsizetype i = from; i < from + n; i += 8) {
            const quint32 x0 = big ? word(i) : qFromLittleEndian<quint32>(bytes.constData() + i);
            const quint32 x1 = big ? word(i + 4) : qFromLittleEndian<quint32>(bytes.constData() + i + 4);
            s1 += x0 + s2;
            s2 += x1 + s1;
        }
    };
    sum(0, 24);
    for (qsizetype at = 32; at + frame <= bytes.size(); at += frame) {
        sum(at, 8);
        sum(at + 24, pageSize);
        qToBigEndian<quint32>(s1, bytes.data() + at + 16);
        qToBigEndian<quint32>(s2, bytes.data() + at + 20);
    }
    return f.seek(0) && f.write(bytes) == bytes.size();
}

QByteArray pageOf(const QString& file, quint32 page)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(page - 1) * kPageSize))
        return QByteArray();
    return f.read(kPageSize);
}

bool writePage(const QString& file, quint32 page, const QByteArray& bytes)
{
    QFile f(file);
    return bytes.size() == kPageSize && f.open(QIODevice::ReadWrite) &&
           f.seek(qint64(page - 1) * kPageSize) && f.write(bytes) == kPageSize;
}

// A table interior page's divider key after its child, rewritten in place: the new key takes as many
// bytes as the old one.
bool setDivider(QByteArray& page, int headerAt, quint32 child, qint64 key)
{
    const auto be16 = [&page](int at) { return (int(uchar(page[at])) << 8) | int(uchar(page[at + 1])); };
    const int cells = be16(headerAt + 3);
    for (int c = 0; c < cells; ++c) {
        const int at = be16(headerAt + 12 + 2 * c);
        if (qFromBigEndian<quint32>(page.constData() + at) != child)
            continue;
        int length = 1;
        while (length < 9 && (uchar(page[at + 4 + length - 1]) & 0x80))
            ++length;
        for (int i = length - 1; i >= 0; --i, key >>= 7)
            page[at + 4 + i] = char((key & 0x7f) | (i == length - 1 ? 0 : 0x80));
        return key == 0;
    }
    return false;
}

} // namespace

class TestJetLogTouched : public JetMaintenanceFixture
{
    Q_OBJECT

    // The check of the file at p and of p read through its log; the bytes both readings read.
    detail::TouchedCheck touched(const QString& p, const QString& suffix, qint64* read = nullptr)
    {
        const detail::SideLog log = logOf(p + suffix);
        detail::FileReading alone(p);
        detail::FileReading with(p, p + suffix, &log);
        const detail::TouchedCheck c = detail::checkTouched(alone, with, {});
        if (read)
            *read = alone.bytesRead() + with.bytesRead();
        return c;
    }

    // A register of the items table with n short items, closed.
    QString itemsDb(int n)
    {
        const QString p = path(QStringLiteral("pozycje%1.mdb").arg(++m_n));
        Database db = DBEngine::CreateDatabase(p);
        db.CreateTable(itemTable());
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                           "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'N' & x, x FROM c"),
            {n});
        db.Close();
        QFile::remove(p + QStringLiteral(".lck"));
        return p;
    }

    // Work left in the register's -wal by plain SQLite: a log of unknown origin.
    static void plainLog(const QString& p, const char* sql)
    {
        leftInTheLog(p, sql);
        QFile::remove(p + QStringLiteral("-shm"));
    }

    // A copy of the register as another SQLite program's change left it, killed under way: the file half
    // written (a cache of two pages spills), its hot journal beside it.
    QString interrupted(const QString& p, const char* sql)
    {
        const QString copy = path(QStringLiteral("przerwana%1.mdb").arg(++m_n));
        sqlite3* db = openRaw(p);
        const bool made = runSql(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN;") &&
                          runSql(db, sql) && QFileInfo(p + QStringLiteral("-journal")).size() > 0 &&
                          QFile::copy(p, copy) &&
                          QFile::copy(p + QStringLiteral("-journal"), copy + QStringLiteral("-journal")) &&
                          runSql(db, "ROLLBACK");
        sqlite3_close(db);
        return made ? copy : QString();
    }

    // The items the log adds, removes and changes, as plain SQLite reads copies with it and without it.
    struct Diff
    {
        qint64 added = -1;
        qint64 removed = -1;
        qint64 changed = -1;
    };
    Diff plainDiff(const QString& p, const QString& suffix)
    {
        Diff out;
        const QString a = plainCopy(p, suffix, false);
        const QString b = plainCopy(p, suffix, true);
        sqlite3* db = a.isEmpty() || b.isEmpty() ? nullptr : openRaw(a);
        const QByteArray attach = "ATTACH '" + QFile::encodeName(b).replace('\'', "''") + "' AS w";
        if (db && runSql(db, attach.constData())) {
            out.added = plainCount(
                db, "SELECT count(*) FROM w.kvkar WHERE rowid NOT IN (SELECT rowid FROM main.kvkar)");
            out.removed = plainCount(
                db, "SELECT count(*) FROM main.kvkar WHERE rowid NOT IN (SELECT rowid FROM w.kvkar)");
            out.changed =
                plainCount(db, "SELECT count(*) FROM main.kvkar x JOIN w.kvkar y ON x.rowid = y.rowid "
                               "WHERE x.Nazwa IS NOT y.Nazwa OR x.Ilosc IS NOT y.Ilosc OR x.Uwagi IS NOT "
                               "y.Uwagi OR x.Indpra IS NOT y.Indpra OR x.Numkvi IS NOT y.Numkvi");
        }
        sqlite3_close(db);
        removeCopy(a);
        removeCopy(b);
        return out;
    }

    // The pages of a tree (dbstat's name) as the file at q has them, leaves only where asked (q is opened by
    // SQLite: a log beside it is written into it).
    static std::vector<quint32> treePages(const QString& q, const QString& tree, bool leaves)
    {
        std::vector<quint32> out;
        sqlite3* db = openRaw(q);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql =
            "SELECT pageno, pagetype FROM dbstat WHERE name = '" + tree.toUtf8() + "' ORDER BY path";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                if (!leaves ||
                    qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "leaf") == 0)
                    out.push_back(quint32(sqlite3_column_int64(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // The copy of the file as it reads through its -wal (the log written into it), for finding its pages.
    QString throughLog(const QString& p)
    {
        const QString q = plainCopy(p, QStringLiteral("-wal"), true);
        sqlite3* db = openRaw(q);
        runSql(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close(db);
        return q;
    }

    // The leaf of a b-tree (dbstat's name) holding the row, or the index entry, of the key, as the file at
    // q has it: 0 for none.
    static quint32 pageHolding(const QString& q, const QString& tree, qint64 key)
    {
        detail::PageFile f;
        if (!f.open(q))
            return 0;
        std::vector<detail::PageRow> rows;
        std::vector<qint64> keys;
        for (const quint32 page : treePages(q, tree, true)) {
            keys.clear();
            if (f.tableRows(page, rows)) {
                for (const detail::PageRow& r : rows)
                    keys.push_back(r.rowid);
            } else {
                f.indexKeys(page, keys);
            }
            if (std::count(keys.begin(), keys.end(), key))
                return page;
        }
        return 0;
    }

    // The leaf of the items table whose last key is key's place, and its parent: from the file at q.
    struct Leaf
    {
        quint32 page = 0;
        quint32 parent = 0;
        std::vector<qint64> keys;
    };
    static Leaf leafOf(const QString& q, qint64 key)
    {
        Leaf out;
        detail::PageFile f;
        if (!f.open(q))
            return out;
        const std::vector<quint32> pages = treePages(q, QStringLiteral("kvkar"), false);
        std::vector<detail::PageFile::Child> kids;
        std::vector<detail::PageRow> rows;
        for (const quint32 p : pages) {
            if (!f.tableChildren(p, kids))
                continue;
            for (const detail::PageFile::Child& k : kids) {
                if (!f.tableRows(k.page, rows) || rows.empty() || rows.front().rowid > key ||
                    rows.back().rowid < key)
                    continue;
                out.page = k.page;
                out.parent = p;
                for (const detail::PageRow& r : rows)
                    out.keys.push_back(r.rowid);
                return out;
            }
        }
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Logs as users meet them: the check decides at the cost of the log and finds what SQLite's check of
    // each reading whole finds, and the rows plain SQLite finds added, removed and changed.
    void agreesWithWholeCheck_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");
        QTest::newRow("dodane i usunięte")
            << "wal"
            << "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 1);"
               "DELETE FROM kvkar WHERE indkvi BETWEEN 31 AND 50;";
        QTest::newRow("zmienione wartości") << "wal"
                                            << "UPDATE kvkar SET Nazwa = 'M' || indkvi WHERE indkvi % 97 = 0;"
                                               "UPDATE kvkar SET Uwagi = 'uwaga' WHERE indkvi % 89 = 0;";
        QTest::newRow("usunięty zakres, strony zwolnione")
            << "wal"
            << "DELETE FROM kvkar WHERE indkvi BETWEEN 100 AND 700;";
        QTest::newRow("wiele dodanych, strony podzielone")
            << "wal"
            << "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Q' || indkvi, 2 FROM kvkar WHERE indkvi < 300;";
        QTest::newRow("strony zwolnione użyte ponownie")
            << "wal-po-usunięciu"
            << "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'P' || indkvi, 3 FROM kvkar WHERE indkvi < 200;";
        QTest::newRow("przerwana zmiana, gorący -journal")
            << "journal"
            << "UPDATE kvkar SET Nazwa = 'Zmiana' || indkvi, Uwagi = NULL WHERE indkvi BETWEEN 1 AND 40;";
        QTest::newRow("-wal kopii używanej dalej")
            << "kopia"
            << "UPDATE kvkar SET Nazwa = 'T' || indkvi WHERE indkvi BETWEEN 1000 "
               "AND 1300;";
    }

    void agreesWithWholeCheck()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        QString p = filledDb(QString(), 4000);
        QString suffix = QStringLiteral("-wal");
        if (kind == QStringLiteral("journal")) {
            p = interrupted(p, sql.toUtf8().constData());
            QVERIFY(!p.isEmpty());
            suffix = QStringLiteral("-journal");
        } else if (kind == QStringLiteral("kopia")) {
            // A copy used on; the register renamed its items meanwhile; the copy's log lands beside it.
            const QString twin = path(QStringLiteral("kopia%1.mdb").arg(++m_n));
            QVERIFY(QFile::copy(p, twin));
            DBEngine::OpenDatabase(p).Execute(
                QStringLiteral("UPDATE kvkar SET Nazwa = 'R' & indkvi WHERE indkvi <= 1200"));
            QFile::remove(p + QStringLiteral(".lck"));
            plainLog(twin, sql.toUtf8().constData());
            QVERIFY(QFile::copy(twin + suffix, p + suffix));
        } else {
            if (kind == QStringLiteral("wal-po-usunięciu"))
                DBEngine::OpenDatabase(p).Execute(
                    QStringLiteral("DELETE FROM kvkar WHERE indkvi BETWEEN 500 AND 900"));
            QFile::remove(p + QStringLiteral(".lck"));
            plainLog(p, sql.toUtf8().constData());
        }
        const detail::TouchedCheck c = touched(p, suffix);
        QVERIFY2(c.decided, qPrintable(c.why));
        const Plain alone = plainRead(p, suffix, false);
        const Plain through = plainRead(p, suffix, true);
        QCOMPARE(c.aloneWhole, alone.sound);
        QCOMPARE(c.withWhole, through.sound);
        // The rows where both readings are whole (a reading that is not may hold anything).
        if (alone.sound && through.sound) {
            const Diff diff = plainDiff(p, suffix);
            QCOMPARE(c.changed.size(), 1);
            QCOMPARE(c.changed.first().table, QStringLiteral("kvkar"));
            QCOMPARE(c.changed.first().added, diff.added);
            QCOMPARE(c.changed.first().removed, diff.removed);
            QCOMPARE(c.changed.first().changed, diff.changed);
        }
    }

    // Bytes changed at random in a page of the log or of the file: the check never calls a reading whole
    // that SQLite's check finds damaged where the other reading is whole (the damage is where the two
    // differ), and never calls damaged a reading SQLite finds whole.
    void randomDamageAgreesWithWholeCheck()
    {
        const QString base = filledDb(QString(), 4000);
        const char* const logs[] = {
            "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 1); DELETE FROM kvkar WHERE indkvi "
            "BETWEEN 31 AND 50;",
            "UPDATE kvkar SET Nazwa = 'M' || indkvi WHERE indkvi % 97 = 0;",
            "DELETE FROM kvkar WHERE indkvi BETWEEN 100 AND 900;",
            "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Q' || indkvi, 2 FROM kvkar WHERE indkvi < 400;",
        };
        std::mt19937 random(20261217);
        int damaged = 0;
        for (int run = 0; run < 40; ++run) {
            const QString p = path(QStringLiteral("los%1.mdb").arg(++m_n));
            QVERIFY(QFile::copy(base, p));
            QFile::remove(p + QStringLiteral(".lck"));
            const char* sql = logs[random() % std::size(logs)];
            plainLog(p, sql);
            const bool inLog = random() % 2 == 0;
            std::vector<quint32> logged;
            for (const auto& [page, at] : logOf(p + QStringLiteral("-wal")).at)
                logged.push_back(page);
            const quint32 hit = inLog ? logged[random() % logged.size()]
                                      : quint32(2 + random() % (QFileInfo(p).size() / kPageSize - 1));
            const int flips = 1 + int(random() % 8);
            const auto flip = [&](QByteArray& b) {
                for (int k = 0; k < flips; ++k)
                    b[int(random() % kPageSize)] = char(random());
            };
            if (inLog) {
                QVERIFY(rewriteWal(p + QStringLiteral("-wal"), [&](quint32 page, QByteArray& b) {
                    if (page == hit)
                        flip(b);
                }));
            } else {
                QByteArray b = pageOf(p, hit);
                flip(b);
                QVERIFY(writePage(p, hit, b));
            }
            const detail::TouchedCheck c = touched(p, QStringLiteral("-wal"));
            const Plain alone = plainRead(p, QStringLiteral("-wal"), false);
            const Plain through = plainRead(p, QStringLiteral("-wal"), true);
            const QString what =
                QStringLiteral("%1, page %2 of the %3, %4 bytes: the check %5 %6 (%7 %8), SQLite %9 %10")
                    .arg(QString::fromUtf8(sql))
                    .arg(hit)
                    .arg(inLog ? QStringLiteral("log") : QStringLiteral("file"))
                    .arg(flips)
                    .arg(c.aloneWhole)
                    .arg(c.withWhole)
                    .arg(c.aloneDamage, c.withDamage)
                    .arg(alone.sound)
                    .arg(through.sound);
            if (c.decided) {
                QVERIFY2(!(c.aloneWhole && !alone.sound && through.sound), qPrintable(what));
                QVERIFY2(!(c.withWhole && !through.sound && alone.sound), qPrintable(what));
                QVERIFY2(c.aloneWhole || !alone.sound, qPrintable(what));
                QVERIFY2(c.withWhole || !through.sound, qPrintable(what));
            }
            damaged += alone.sound != through.sound;
            removeCopy(p);
        }
        // The damage made fell where the readings differ often enough to tell.
        QVERIFY2(damaged >= 5, qPrintable(QString::number(damaged)));
    }

    // The same log beside a register ten times larger: the pages the check reads do not grow with it, nor
    // what the question about the log reads in all (the log itself read whole, the rest what it touches).
    void readsWhatTheLogTouches()
    {
        qint64 read[2] = {0, 0};
        qint64 asking[2] = {0, 0};
        const int items[2] = {100000, 1000000};
        for (int i = 0; i < 2; ++i) {
            const QString p = itemsDb(items[i]);
            plainLog(p, "DELETE FROM kvkar WHERE indkvi <= 50 OR indkvi IN (20007, 60007, 90007);"
                        "UPDATE kvkar SET Nazwa = 'Zmiana' || indkvi WHERE indkvi BETWEEN 5000 AND 5010;"
                        "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1), ('Zw2', 2);");
            const detail::TouchedCheck c = touched(p, QStringLiteral("-wal"), &read[i]);
            QVERIFY2(c.decided, qPrintable(c.why));
            QVERIFY(c.aloneWhole && c.withWhole);
            int questions = 0;
            detail::logQuestionSet([&questions](const LogChanges&) {
                ++questions;
                return LogReading::Alone;
            });
            const qint64 before = ProcessIo("rchar");
            detail::settleSideLogs(p);
            asking[i] = ProcessIo("rchar") - before;
            detail::logQuestionSet({});
            QCOMPARE(questions, 1);
            removeCopy(p);
            for (const QString& f : keptAsideOf(p))
                QFile::remove(f);
        }
        const QString counts = QStringLiteral("%1 and %2 bytes at %3 items, %4 and %5 at %6")
                                   .arg(read[0])
                                   .arg(asking[0])
                                   .arg(items[0])
                                   .arg(read[1])
                                   .arg(asking[1])
                                   .arg(items[1]);
        QVERIFY2(read[1] < read[0] * 3 / 2, qPrintable(counts));
        QVERIFY2(asking[1] < asking[0] * 3 / 2, qPrintable(counts));
    }

    // Damage where the log touches the file: found in the reading that has it, as SQLite's check of the
    // whole reading finds it, and not in the other.
    void damageWhereTheLogTouches_data()
    {
        QTest::addColumn<QString>("damage");
        for (const char* d :
             {"podarta strona dziennika", "strona dziennika źle licząca swoje wolne bajty",
              "brak wpisu indeksu dodanego wiersza", "wpis indeksu usuniętego wiersza",
              "dzielnik rodzica nie ogranicza liścia z dziennika",
              "dzielnik strony z dziennika nie ogranicza jej dziecka",
              "wiersz z dziennika łamie ograniczenie", "powtórzony klucz indeksu unikatowego"})
            QTest::newRow(d) << QString::fromUtf8(d);
    }

    void damageWhereTheLogTouches()
    {
        QFETCH(QString, damage);
        const QString p = itemsDb(3000);
        const QString wal = p + QStringLiteral("-wal");
        const auto replaceInLog = [&](quint32 page, const QByteArray& bytes) {
            bool found = false;
            QVERIFY(rewriteWal(wal, [&](quint32 n, QByteArray& b) {
                if (n == page) {
                    b = bytes;
                    found = true;
                }
            }));
            QVERIFY2(found, "the page is not in the log");
        };
        if (damage == QStringLiteral("podarta strona dziennika")) {
            // The second half of the log's leaf of the new item never written.
            plainLog(p, "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1)");
            const QString q = throughLog(p);
            const quint32 leaf = pageHolding(q, QStringLiteral("kvkar"), 3001);
            QByteArray torn = pageOf(q, leaf);
            torn.replace(kPageSize / 2, kPageSize / 2, QByteArray(kPageSize / 2, '\0'));
            replaceInLog(leaf, torn);
        } else if (damage == QStringLiteral("strona dziennika źle licząca swoje wolne bajty")) {
            // Every cell of the log's leaf reads, but its header counts free bytes the page does not have.
            plainLog(p, "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Zw1', 1)");
            const QString q = throughLog(p);
            const quint32 leaf = pageHolding(q, QStringLiteral("kvkar"), 3001);
            QByteArray page = pageOf(q, leaf);
            page[7] = char(uchar(page[7]) + 3);
            replaceInLog(leaf, page);
        } else if (damage == QStringLiteral("brak wpisu indeksu dodanego wiersza")) {
            // The log's page of the index as the file has it: without the new item's entry.
            const quint32 leaf = pageHolding(p, QStringLiteral("kvkar:Nazwa"), 1500);
            plainLog(p, "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('N1500a', 1)");
            QCOMPARE(pageHolding(throughLog(p), QStringLiteral("kvkar:Nazwa"), 3001), leaf);
            replaceInLog(leaf, pageOf(p, leaf));
        } else if (damage == QStringLiteral("wpis indeksu usuniętego wiersza")) {
            // The log's page of the index as the file has it: with the deleted item's entry.
            const quint32 leaf = pageHolding(p, QStringLiteral("kvkar:Nazwa"), 1500);
            plainLog(p, "DELETE FROM kvkar WHERE indkvi = 1500");
            replaceInLog(leaf, pageOf(p, leaf));
        } else if (damage == QStringLiteral("dzielnik rodzica nie ogranicza liścia z dziennika")) {
            // The last ten items of a leaf deleted in the file (its divider stays), two of their keys
            // written again by the log; the file's divider then lowered between them: the file alone keeps
            // within it, the leaf the log gives does not.
            const Leaf before = leafOf(p, 1000);
            QVERIFY(before.parent && before.keys.size() > 20);
            const qint64 cut = before.keys[before.keys.size() - 11];
            DBEngine::OpenDatabase(p).Execute(
                QStringLiteral("DELETE FROM kvkar WHERE indkvi > %1 AND indkvi <= %2")
                    .arg(cut)
                    .arg(before.keys.back()));
            QFile::remove(p + QStringLiteral(".lck"));
            const Leaf after = leafOf(p, cut);
            QCOMPARE(after.page, before.page);
            QCOMPARE(after.keys.back(), cut);
            plainLog(p, QStringLiteral(
                            "INSERT INTO kvkar (indkvi, Nazwa, Ilosc) VALUES (%1, 'Zw1', 1), (%2, 'Zw2', 1)")
                            .arg(cut + 3)
                            .arg(cut + 4)
                            .toUtf8()
                            .constData());
            QVERIFY(!logOf(wal).at.count(after.parent));
            QByteArray parent = pageOf(p, after.parent);
            QVERIFY(setDivider(parent, 0, after.page, cut + 1));
            QVERIFY(writePage(p, after.parent, parent));
        } else if (damage == QStringLiteral("dzielnik strony z dziennika nie ogranicza jej dziecka")) {
            // Items added at the end split the last leaf: the log writes the root, whose first divider
            // it then lowers below the first leaf's last key (that leaf the log does not write).
            plainLog(
                p, "INSERT INTO kvkar (Nazwa, Ilosc) SELECT 'Q' || indkvi, 2 FROM kvkar WHERE indkvi <= 400");
            const QString q = throughLog(p);
            const std::vector<quint32> pages = treePages(q, QStringLiteral("kvkar"), false);
            QVERIFY(!pages.empty());
            detail::PageFile f;
            QVERIFY(f.open(q));
            std::vector<detail::PageFile::Child> kids;
            QVERIFY(f.tableChildren(pages.front(), kids) && kids.size() > 2);
            QVERIFY(kids.front().key > 129 && !logOf(wal).at.count(kids.front().page));
            QByteArray root = pageOf(q, pages.front());
            QVERIFY(setDivider(root, 0, kids.front().page, kids.front().key - 1));
            replaceInLog(pages.front(), root);
        } else if (damage == QStringLiteral("powtórzony klucz indeksu unikatowego")) {
            // A field's description added under a new name, then the name in the log's row and entry made
            // one that differs from an existing name only in case: the unique index ignores case.
            plainLog(p, "INSERT INTO dzsys_fields (tbl, fld, pos, type) VALUES ('kvkar', 'Nazwb', 99, 10)");
            int patched = 0;
            QVERIFY(rewriteWal(wal, [&patched](quint32, QByteArray& b) {
                const qsizetype at = b.indexOf("Nazwb");
                if (at >= 0) {
                    b.replace(at, 5, "NAZWA");
                    ++patched;
                }
            }));
            QCOMPARE(patched, 2);
        } else {
            QCOMPARE(damage, QStringLiteral("wiersz z dziennika łamie ograniczenie"));
            // A name longer than its field's size, written by a program that ignores the checks.
            plainLog(p, "PRAGMA ignore_check_constraints = ON;"
                        "INSERT INTO kvkar (Nazwa, Ilosc) VALUES ('Nazwa za długa', 1)");
        }
        QFile::remove(p + QStringLiteral("-shm"));
        // The case is what it says: SQLite finds the reading with the log damaged, the file alone whole.
        QVERIFY(plainRead(p, QStringLiteral("-wal"), false).sound);
        QVERIFY(!plainRead(p, QStringLiteral("-wal"), true).sound);
        const detail::TouchedCheck c = touched(p, QStringLiteral("-wal"));
        QVERIFY2(c.decided, qPrintable(c.why));
        QVERIFY2(c.aloneWhole, qPrintable(c.aloneDamage));
        QVERIFY(!c.withWhole);
    }

    // Damage the log does not touch is in both readings, not the log's doing: both are told alike, and
    // the default stays the file alone.
    void damageElsewhereAlike()
    {
        const QString p = itemsDb(3000);
        plainLog(p, "UPDATE kvkar SET Nazwa = 'Zmiana' WHERE indkvi = 2000");
        const detail::SideLog log = logOf(p + QStringLiteral("-wal"));
        const quint32 leaf = leafNotInLog(p, log, 500);
        QVERIFY(leaf);
        damageCells(p, leaf, 8);
        QVERIFY(!plainRead(p, QStringLiteral("-wal"), false).sound);
        QVERIFY(!plainRead(p, QStringLiteral("-wal"), true).sound);
        const detail::TouchedCheck c = touched(p, QStringLiteral("-wal"));
        QVERIFY2(c.decided, qPrintable(c.why));
        QCOMPARE(c.aloneWhole, c.withWhole);
        LogChanges asked;
        int questions = 0;
        detail::logQuestionSet([&](const LogChanges& changes) {
            asked = changes;
            ++questions;
            return LogReading::WithLog;
        });
        const detail::LogJudgement answered = detail::judgeLog(p, QStringLiteral("-wal"), log, {});
        detail::logQuestionSet({});
        QCOMPARE(questions, 1);
        QVERIFY(asked.touchedOnly);
        QCOMPARE(asked.aloneWhole, asked.withWhole);
        QCOMPARE(asked.byDefault, LogReading::Alone);
        QCOMPARE(answered.verdict, detail::LogVerdict::Accepted);
        // With no one to ask, the default: the file alone.
        const detail::LogJudgement unasked = detail::judgeLog(p, QStringLiteral("-wal"), log, {});
        QCOMPARE(unasked.verdict, detail::LogVerdict::Declined);
        QCOMPARE(unasked.how, detail::LogChoice::Unasked);
    }
};

QTEST_GUILESS_MAIN(TestJetLogTouched)
#include "tst_JetLogTouched.moc"
