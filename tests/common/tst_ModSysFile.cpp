/*
 * Tests the file helpers: splitting a path into folder and name, creating a chain of folders, and
 * reading the logo kept in the Logo field of table dbfir, either into a private file or into
 * memory. initTestCase builds one Jet database with that table for the whole run. setLogo replaces
 * its single row before each logo case. Errors sent to ErrorShow are collected by procedure name
 * in m_errors, which init clears, so each test can demand none or exactly one.
 */
#include "ErrorShow.h"
#include "ModSysFile.h"
#include "jet/dao/DBEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Encodes a 64×48 gradient in the given format, so the logo holds real PNG or JPEG bytes and the
// suffix of the saved file can be checked.
QByteArray picture(const char* format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Bytes of no image format, which logoRoundTrip expects to be saved with the ".tmp" suffix.
QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    auto* gen = QRandomGenerator::global();
    for (int i = 0; i < size; ++i)
        b[i] = char(gen->bounded(256));
    return b;
}

// Empty when the file cannot be opened, so a missing file fails the comparison.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestModSysFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void pathSplit_data();
    void pathSplit();
    void createFolderAll();
    void createFolderAllFailures();
    void logoRoundTrip_data();
    void logoRoundTrip();
    void logoMissing();
    void logoReadFailureIsReported();

private:
    void setLogo(const QVariant& bytes);

    // Holds the database file for the whole run.
    QTemporaryDir m_dir;
    jet::Database m_db;
    QStringList m_errors;
};

void TestModSysFile::initTestCase()
{
    // Records only the procedure name, e.g. "LogoRead"; the error details are dropped.
    ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_errors << proc; });
    m_db = jet::DBEngine::CreateDatabase(m_dir.filePath(QStringLiteral("logo.mdb")));
    jet::TableDef t;
    t.Name = QStringLiteral("dbfir");
    t.Fields = {jet::FieldDef::Text(QStringLiteral("Nazwa"), 100),
                jet::FieldDef::OLE(QStringLiteral("Logo"))};
    m_db.CreateTable(t);
}

void TestModSysFile::cleanupTestCase()
{
    m_db.Close();
    // Removed only after the database is closed, so nothing reported during the close is lost.
    ErrorShowSetHandler({});
}

void TestModSysFile::init()
{
    m_errors.clear();
}

void TestModSysFile::setLogo(const QVariant& bytes)
{
    // Delete then insert leaves exactly one row, so LogoRead always finds this logo.
    m_db.Execute(QStringLiteral("DELETE FROM dbfir"));
    m_db.Execute(QStringLiteral("INSERT INTO dbfir (Nazwa, Logo) VALUES ('Firma', ?)"),
                 {jet::Value::fromVariant(bytes)});
}

void TestModSysFile::pathSplit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    // The folder has no trailing separator. A file in the root gives an empty folder, and a path
    // ending in a separator gives an empty name.
    QTest::newRow("bare name") << "Deruroraz.mdb"
                               << ""
                               << "Deruroraz.mdb";
    QTest::newRow("full path") << "/home/jan/bazy/Deruroraz.mdb"
                               << "/home/jan/bazy"
                               << "Deruroraz.mdb";
    QTest::newRow("root") << "/plik.txt"
                          << ""
                          << "plik.txt";
    QTest::newRow("trailing separator") << "/home/jan/"
                                        << "/home/jan"
                                        << "";
}

void TestModSysFile::pathSplit()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    // Both outputs start non-empty, so the test proves PathSplit overwrites them even with empty
    // results.
    QString f1 = QStringLiteral("x");
    QString f2 = QStringLiteral("y");
    PathSplit(path, f1, f2);
    QCOMPARE(f1, folder);
    QCOMPARE(f2, file);
}

// An existing folder counts as success. Missing levels below it are created, with the path given
// in native separators.
void TestModSysFile::createFolderAll()
{
    const QString a = m_dir.filePath(QStringLiteral("a"));
    QVERIFY(QDir().mkdir(a));
    QVERIFY(CreateFolderAll(a));
    const QString abc = QDir::toNativeSeparators(a + QStringLiteral("/b/c"));
    QVERIFY(CreateFolderAll(abc));
    QVERIFY(QFileInfo(a + QStringLiteral("/b/c")).isDir());
    QVERIFY(m_errors.isEmpty());
}

void TestModSysFile::createFolderAllFailures()
{
    // A relative path whose top folder is missing: nothing is created, no endless search.
    QVERIFY(!CreateFolderAll(QStringLiteral("brak-takiego-folderu/x/y")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("brak-takiego-folderu")));
    // An empty path fails too, and neither failure is reported.
    QVERIFY(!CreateFolderAll(QString()));
    QVERIFY(m_errors.isEmpty());

    // A file standing where a folder should be.
    QFile file(m_dir.filePath(QStringLiteral("plik")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Unlike the cases above, this failure is reported, exactly once.
    QVERIFY(!CreateFolderAll(m_dir.filePath(QStringLiteral("plik/sub"))));
    QCOMPARE(m_errors, QStringList({"CreateFolderAll"}));
}

// The row names describe the piece-wise read. "small after large" follows the bigger rows, so
// stale data from an earlier read would show in the comparison.
void TestModSysFile::logoRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << picture("PNG") << ".png";
    QTest::newRow("jpeg") << picture("JPEG") << ".jpg";
    QTest::newRow("40000 bytes") << randomBytes(40000) << ".tmp";
    QTest::newRow("two whole pieces") << randomBytes(32768) << ".tmp";
    QTest::newRow("small after large") << randomBytes(10) << ".tmp";
}

void TestModSysFile::logoRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    // At least two bytes, because logoMissing shows that a one-byte value counts as no logo.
    QVERIFY(bytes.size() > 1);
    setLogo(bytes);
    // Starts with a stale value that LogoRead must replace.
    QString path = QStringLiteral("stare");
    LogoRead(m_db, path);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!path.isEmpty());
    QVERIFY(path.endsWith(suffix));
    QCOMPARE(fileBytes(path), bytes);
    // In the user's own folder, readable by the user alone.
    const QString folder = QFileInfo(path).absolutePath();
    // The file lies under the cache location, in a folder with no group or other read permission.
    QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
    QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());

    QByteArray inMemory;
    // LogoReadBytes returns the same bytes without touching any file.
    QVERIFY(LogoReadBytes(m_db, inMemory));
    QCOMPARE(inMemory, bytes);

    // A second read writes a new file and removes the first.
    QString again;
    LogoRead(m_db, again);
    QVERIFY(again != path);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(fileBytes(again), bytes);
}

// A null field, a one-byte value and no row at all each leave the path empty. LogoReadBytes
// returns false and clears its buffer, no file is added to PrivateTempFolder(), and nothing is
// reported.
void TestModSysFile::logoMissing()
{
    const QString folder = PrivateTempFolder();
    const int before = QDir(folder).entryList(QDir::Files).size();
    for (const QVariant& v : {QVariant::fromValue(nullptr), QVariant(QByteArray("x"))}) {
        setLogo(v);
        QString path = QStringLiteral("stare");
        LogoRead(m_db, path);
        QVERIFY(path.isEmpty());
    }
    m_db.Execute(QStringLiteral("DELETE FROM dbfir"));
    QString path;
    LogoRead(m_db, path);
    QVERIFY(path.isEmpty());
    QByteArray bytes("x");
    QVERIFY(!LogoReadBytes(m_db, bytes));
    QVERIFY(bytes.isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), before);
    QVERIFY(m_errors.isEmpty());
}

// A database without table dbfir makes LogoRead fail. The path is cleared, and the error is
// reported once under "LogoRead".
void TestModSysFile::logoReadFailureIsReported()
{
    QTemporaryDir dir;
    jet::Database other = jet::DBEngine::CreateDatabase(dir.filePath(QStringLiteral("pusta.mdb")));
    QString path = QStringLiteral("stare");
    LogoRead(other, path);
    QVERIFY(path.isEmpty());
    QCOMPARE(m_errors, QStringList({"LogoRead"}));
    other.Close();
}

QTEST_MAIN(TestModSysFile)
#include "tst_ModSysFile.moc"
