#include "JetTestDb.h"
#include "jet/changes/JetChanges.h"
#include "jet/dao/Workspace.h"

#include <algorithm>

using namespace jet;

// The rows of a table a connection tells as changed since a mark, and what it cannot tell row by row.
class tst_JetChanges : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_n = 0;

    // A file of items with rows 1 to 3.
    QString itemsFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("db%1.mdb").arg(++m_n));
        Database db = DBEngine::CreateDatabase(path);
        db.CreateTable(itemTable());
        for (const char* n : {"A", "B", "C"})
            db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES (?)"), {QString::fromLatin1(n)});
        db.Close();
        return path;
    }

    static QList<qint64> sorted(QList<qint64> rows)
    {
        std::sort(rows.begin(), rows.end());
        return rows;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Rows inserted, updated and deleted through the connection are told once each, rows of other tables
    // and rows changed before the mark are not; a later mark tells only what followed it.
    void rowsTold()
    {
        Workspace ws = DBEngine::CreateWorkspace();
        Database db = ws.OpenDatabase(itemsFile());
        TableDef other;
        other.Name = QStringLiteral("inne");
        other.Fields << FieldDef::AutoNumber(QStringLiteral("id")) << FieldDef::Long(QStringLiteral("n"));
        db.CreateTable(other);
        db.Execute(QStringLiteral("UPDATE kvkar SET Ilosc = 5 WHERE indkvi = 1"));
        const ChangeMark mark = MarkChanges(db);
        TableChanges c = ChangesSince(db, QStringLiteral("kvkar"), mark);
        QVERIFY(c.known);
        QVERIFY(c.rows.isEmpty());

        db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('D')"));
        db.Execute(QStringLiteral("UPDATE kvkar SET Ilosc = 2 WHERE indkvi <= 2"));
        db.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi = 3"));
        db.Execute(QStringLiteral("INSERT INTO inne (n) VALUES (1)"));
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM kvkar WHERE indkvi = 4"));
        rs.Edit();
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("E");
        rs.Update();
        rs.AddNew(); // its AutoNumber counter changes unseen by the rows
        rs.Fields(QStringLiteral("Nazwa")) = QStringLiteral("F");
        rs.Update();
        rs.Close();
        // A committed transaction of the connection is its own.
        ws.BeginTrans();
        db.Execute(QStringLiteral("UPDATE kvkar SET Ilosc = 3 WHERE indkvi = 2"));
        ws.CommitTrans();
        c = ChangesSince(db, QStringLiteral("KVKAR"), mark);
        QVERIFY(c.known);
        QCOMPARE(sorted(c.rows), (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(ChangesSince(db, QStringLiteral("inne"), mark).rows, QList<qint64>{1});

        const TableChanges later = ChangesSince(db, QStringLiteral("kvkar"), c.now);
        QVERIFY(later.known);
        QVERIFY(later.rows.isEmpty());

        // A table emptied at once is told row by row.
        db.Execute(QStringLiteral("DELETE FROM kvkar"));
        c = ChangesSince(db, QStringLiteral("kvkar"), later.now);
        QVERIFY(c.known);
        QCOMPARE(sorted(c.rows), (QList<qint64>{1, 2, 4, 5}));
        // Dropping a table still drops it.
        db.DeleteTable(QStringLiteral("inne"));
        QCOMPARE(db.TableDefs().Count(), 1);
    }

    void notKnown_data()
    {
        QTest::addColumn<QString>("what");
        for (const char* w : {"another connection", "rollback", "nested rollback", "structure",
                              "reconnection", "more than kept", "no mark"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

    // What changes rows unseen, or may have brought back rows as they were, is not told row by row.
    void notKnown()
    {
        QFETCH(QString, what);
        const QString path = itemsFile();
        Workspace ws = DBEngine::CreateWorkspace();
        Database db = ws.OpenDatabase(path);
        ChangeMark mark = MarkChanges(db);
        if (what == u"another connection") {
            Database other = DBEngine::OpenDatabase(path);
            other.Execute(QStringLiteral("UPDATE kvkar SET Ilosc = 2 WHERE indkvi = 1"));
            other.Close();
        } else if (what == u"rollback") {
            ws.BeginTrans();
            db.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi = 1"));
            mark = MarkChanges(db);
            ws.Rollback();
        } else if (what == u"nested rollback") {
            ws.BeginTrans();
            ws.BeginTrans();
            db.Execute(QStringLiteral("DELETE FROM kvkar WHERE indkvi = 1"));
            mark = MarkChanges(db);
            ws.Rollback();
            ws.CommitTrans();
        } else if (what == u"structure") {
            db.AddField(QStringLiteral("kvkar"), FieldDef::Long(QStringLiteral("Nowe")));
        } else if (what == u"reconnection") {
            db.Close();
            db = ws.OpenDatabase(path);
        } else if (what == u"more than kept") {
            db.Execute(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                                      "i < 10000) INSERT INTO kvkar (Nazwa) SELECT 'N' FROM c"));
        } else {
            mark = ChangeMark();
        }
        const TableChanges c = ChangesSince(db, QStringLiteral("kvkar"), mark);
        QVERIFY(!c.known);
        // The mark of now tells again.
        QVERIFY(ChangesSince(db, QStringLiteral("kvkar"), c.now).known);
    }
};

QTEST_GUILESS_MAIN(tst_JetChanges)
#include "tst_JetChanges.moc"
