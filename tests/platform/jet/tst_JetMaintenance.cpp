// Compact, copy and repair: new files replace old ones only when complete; the only good copy stays.
#include "JetTestDb.h"
#include "jet/FileLock.h"
#include "jet/JetErrorNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace jet;

class tst_JetMaintenance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_n = 0;

    QString path(const QString& name) { return m_dir.filePath(name); }

    QString filledDb(const QString& password = QString(), int rows = 200)
    {
        const QString p = path(QStringLiteral("baza%1.mdb").arg(++m_n));
        Database db = DBEngine::CreateDatabase(p, password);
        db.CreateTable(itemTable());
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                           "INSERT INTO kvkar (Nazwa, Ilosc, Uwagi) SELECT 'N' & x, x, ? FROM c"),
            {rows, QString(300, QLatin1Char('u'))});
        db.Execute(QStringLiteral("DELETE FROM kvkar WHERE Ilosc > ?"), {rows / 2});
        db.Close();
        return p;
    }

    static qint64 rows(const QString& p, const QString& password = QString())
    {
        Database db = DBEngine::OpenDatabase(p, false, true, password);
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT count(*), max(indkvi) FROM kvkar"), dbOpenSnapshot);
        return rs.Fields(0).Value().toLongLong();
    }

    // Files in the folder apart from lock files.
    QStringList files() const
    {
        QStringList out;
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (!f.endsWith(QLatin1String(".lck")))
                out << f;
        return out;
    }

private slots:
    void damagedFileNamedInPolish()
    {
        const QString p = filledDb();
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 4 * 4096);
            f.seek(4096);
            f.write(QByteArray(int(f.size()) - 4096, '\xff'));
        }
        try {
            rows(p);
            QFAIL("no error");
        } catch (const DzError& e) {
            QCOMPARE(e.number(), ErrCannotOpenDatabase);
            QVERIFY2(e.description().contains(QFileInfo(p).absoluteFilePath()), qPrintable(e.description()));
            QVERIFY2(!e.description().contains(QLatin1String("malformed")), qPrintable(e.description()));
            QVERIFY2(e.source().startsWith(QLatin1String("DAO.")) &&
                         e.source().contains(QLatin1String("SQLite")),
                     qPrintable(e.source()));
        }
    }

    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void compactWritesANewFile()
    {
        const QString src = filledDb(QStringLiteral("haslo"));
        const QString dst = path(QStringLiteral("skompaktowana.mdb"));
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("zle")), ErrWrongPassword);
        QVERIFY(!QFile::exists(dst));
        {
            Database open = DBEngine::OpenDatabase(src, false, false, QStringLiteral("haslo"));
            QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo")), ErrFileInUse);
        }
        DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo"));
        QVERIFY(QFileInfo(dst).size() < QFileInfo(src).size());
        // New files get the usual permissions, not those of a private temporary file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(src).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
        QCOMPARE(QFileInfo(dst).permissions(), QFileInfo(src).permissions());
        QCOMPARE(rows(dst, QStringLiteral("haslo")), 100);
        QVERIFY_JET_ERROR(rows(dst), ErrWrongPassword); // the password goes with the data
        QVERIFY_JET_ERROR(DBEngine::CompactDatabase(src, dst, QStringLiteral("haslo")), ErrDatabaseExists);
        // AutoNumber keys continue after the compact.
        Database db = DBEngine::OpenDatabase(dst, false, false, QStringLiteral("haslo"));
        Recordset rs = db.OpenRecordset(QStringLiteral("kvkar"));
        rs.AddNew();
        QVERIFY(rs.Fields(QStringLiteral("indkvi")).Value().toLongLong() > 200);
        rs.CancelUpdate();
        db.Close();
        QVERIFY(!files().join(QLatin1Char(' ')).contains(QLatin1String(".tmp")));
    }

    void copyOfALiveDatabase()
    {
        const QString src = filledDb();
        const QString dst = path(QStringLiteral("kopia.mdb"));
        Database live = DBEngine::OpenDatabase(src);
        live.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('otwarta')"));
        Recordset pending = live.OpenRecordset(QStringLiteral("kvkar"), dbOpenSnapshot);
        DBEngine::CopyDatabase(src, dst);
        QCOMPARE(rows(dst), 101);
        // A copy replaces an older copy in one step.
        live.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('druga')"));
        DBEngine::CopyDatabase(src, dst);
        QCOMPARE(rows(dst), 102);
        {
            Database busy = DBEngine::OpenDatabase(dst);
            QVERIFY_JET_ERROR(DBEngine::CopyDatabase(src, dst), ErrFileInUse);
        }
        live.Close();
        Database exclusive = DBEngine::OpenDatabase(src, true);
        QVERIFY_JET_ERROR(DBEngine::CopyDatabase(src, dst), ErrFileInUse);
    }

    void repairKeepsGoodData()
    {
        const QString p = filledDb();
        DBEngine::RepairDatabase(p);
        QCOMPARE(rows(p), 100);
        QVERIFY(!QFile::exists(p + QStringLiteral(".uszkodzona"))); // nothing was damaged
    }

    void repairDamagedFile()
    {
        const QString p = filledDb(QString(), 3000);
        const qint64 before = QFileInfo(p).size();
        // Damage a page in the middle of the table.
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(before / 2);
        f.write(QByteArray(4096, '\xff'));
        f.close();
        DBEngine::RepairDatabase(p);
        QVERIFY(QFile::exists(p + QStringLiteral(".uszkodzona")));
        const qint64 left = rows(p);
        QVERIFY2(left > 0 && left <= 1500, qPrintable(QString::number(left)));
        Database db = DBEngine::OpenDatabase(p);
        db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa, Srodek) VALUES ('naprawiona', 5)"));
        // The repaired file keeps the Yes/No rule.
        Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT Srodek + 0 FROM kvkar WHERE Nazwa = 'naprawiona'"), dbOpenSnapshot);
        QCOMPARE(rs.Fields(0).Value().toInt(), -1);
    }

    void refusesWhatItCannotRepair()
    {
        const QString text = path(QStringLiteral("notatki.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("notatki");
        f.close();
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(text), ErrUnrecognizedFormat);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("notatki"));
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(path(QStringLiteral("brak.mdb"))), ErrFileNotFound);
        const QString p = filledDb();
        Database open = DBEngine::OpenDatabase(p);
        QVERIFY_JET_ERROR(DBEngine::RepairDatabase(p), ErrFileInUse);
    }

    // A hold is refused while anyone has the file open; while held, this process's own steps pass.
    void holdForAMaintenanceRun()
    {
        const QString p = filledDb();
        {
            Database open = DBEngine::OpenDatabase(p);
            FileHold hold;
            QVERIFY(!hold.acquire(p));
            QVERIFY(!FileHold::heldHere(p));
        }
        FileHold hold;
        QVERIFY(hold.acquire(p));
        QVERIFY(
            FileHold::heldHere(QDir(m_dir.path()).filePath(QStringLiteral("./") + QFileInfo(p).fileName())));
        const QString copy = path(QStringLiteral("kopia trzymanej.mdb"));
        DBEngine::CopyDatabase(p, copy);
        QCOMPARE(rows(p), 100);
        hold.release();
        QVERIFY(!FileHold::heldHere(p));
        Database again = DBEngine::OpenDatabase(p, true);
        FileHold refused;
        QVERIFY(!refused.acquire(p));
    }

    void renameMovesTheFileInOneStep()
    {
        const QString p = filledDb(QStringLiteral("haslo"));
        {
            // Rows left in the journal go with the file.
            Database db = DBEngine::OpenDatabase(p, false, false, QStringLiteral("haslo"));
            db.Execute(QStringLiteral("INSERT INTO kvkar (Nazwa) VALUES ('dziennik')"));
            db.Close();
        }
        const QString q = path(QStringLiteral("nowa nazwa.mdb"));
        DBEngine::RenameDatabase(p, q, false);
        QVERIFY(!QFile::exists(p));
        QCOMPARE(rows(q, QStringLiteral("haslo")), 101);
        // An existing target is replaced only when asked; an open one never.
        const QString other = filledDb();
        QVERIFY_JET_ERROR(DBEngine::RenameDatabase(q, other, false), ErrDatabaseExists);
        {
            Database busy = DBEngine::OpenDatabase(other);
            QVERIFY_JET_ERROR(DBEngine::RenameDatabase(q, other, true), ErrFileInUse);
        }
        QVERIFY(QFile::exists(q));
        DBEngine::RenameDatabase(q, other, true);
        QVERIFY(!QFile::exists(q));
        QCOMPARE(rows(other, QStringLiteral("haslo")), 101);
    }
};

QTEST_GUILESS_MAIN(tst_JetMaintenance)
#include "tst_JetMaintenance.moc"
