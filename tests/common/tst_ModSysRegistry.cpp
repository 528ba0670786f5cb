/*
 * Tests the registry emulation over SettingsStore: path syntax, which stored value kinds read as
 * what, case-insensitive key and value names, enumeration order, deleting keys and trees, and
 * writes by two processes at once. main either runs the QTest suite or, when started with
 * --writer, acts as a child writer; twoProcesses relies on this by starting two copies of the test
 * executable against one store file. init points the store at a new file for each test, and
 * cleanup fails any test that left a reported error behind.
 */
#include "ErrorShow.h"
#include "ModSysRegistry.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Root of every key these tests create, apart from the shared key in twoProcesses.
const QString Base = QStringLiteral("SOFTWARE\\Test");

// Drops the empty entry that RegEnumKeys appends after the names. The isEmpty check keeps
// removeLast off an empty list when the key is missing or has no subkeys.
QStringList keysOf(const QString& path)
{
    QStringList names;
    RegEnumKeys(path, names);
    if (!names.isEmpty())
        names.removeLast();
    return names;
}

// Child mode: writes count values of its own and shared subkeys under one key.
int runWriter(const QString& file, const QString& tag, int count)
{
    // Runs before any QCoreApplication exists, since main calls this first.
    SettingsStore::instance().setPath(file);
    int failures = 0;
    ErrorShowSetHandler([&](const QString&, const ErrInfo&) { ++failures; });
    const QString key = QStringLiteral("Wspólny\\Klucz");
    try {
        for (int i = 0; i < count; ++i) {
            RegSave(key, tag + QString::number(i), QString::number(i));
            // Both processes create the same subkeys, so a concurrent create of an existing key
            // must neither fail nor make a duplicate.
            RegKeyCreate(key + QStringLiteral("\\Pod") + QString::number(i), RegRoot::CurrentUser);
            RegSave(key + QStringLiteral("\\Pod") + QString::number(i), tag, QStringLiteral("x"));
            RegRead(key, QStringLiteral("Pierwszy ") + QString::number(i), tag);
        }
    } catch (...) {
        return 2;
    }
    return failures == 0 ? 0 : 3;
}

} // namespace

class TstModSysRegistry : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_dir = nullptr;
    QStringList m_errors;

    QString storeFile() const { return m_dir->filePath(QStringLiteral("settings.db")); }
    // Writes a value with an explicit kind straight into the store, bypassing RegSave, so tests
    // can plant kinds and data RegSave would not produce. The path is split on every backslash
    // with no check for empty parts.
    void putRaw(const QString& path, const QString& name, int kind, const QVariant& data)
    {
        QStringList key;
        for (const QString& part : path.split(u'\\'))
            key << part;
        SettingsStore::instance().createKey(key);
        QVERIFY(SettingsStore::instance().setValue(key, name, {kind, data}));
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        SettingsStore::instance().setPath(storeFile());
        m_errors.clear();
        ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_errors << proc; });
    }
    // Checking m_errors here fails any test that left a reported error behind, so tests that
    // expect none need no check of their own.
    void cleanup()
    {
        SettingsStore::instance().close();
        delete m_dir;
        m_dir = nullptr;
        QVERIFY(m_errors.isEmpty());
    }

    // A read of a missing key returns the default and creates neither the key nor its parent.
    void readMissingKeyCreatesNothing()
    {
        QCOMPARE(RegRead(Base + QStringLiteral("\\Brak"), QStringLiteral("Wartość"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QVERIFY(!RegKeyExists(Base + QStringLiteral("\\Brak")));
        QVERIFY(!RegKeyExists(Base));
    }

    // When the key exists but the value does not, the first default is stored. The second read,
    // with another default, then returns the stored "0".
    void readMissingValueStoresDefaultOnce()
    {
        RegKeyCreate(Base, RegRoot::CurrentUser);
        QCOMPARE(RegRead(Base, QStringLiteral("Zapisz błędy"), QStringLiteral("0")), QStringLiteral("0"));
        QCOMPARE(RegRead(Base, QStringLiteral("Zapisz błędy"), QStringLiteral("1")), QStringLiteral("0"));
        QCOMPARE(RegValueGet(Base, QStringLiteral("Zapisz błędy")), QVariant(QStringLiteral("0")));
    }

    // What a stored value reads as, and whether RegRead then replaces it with its default.
    void valueKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QVariant>("got");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("text") << 1 << QVariant(QStringLiteral("Łódź")) << QVariant(QStringLiteral("Łódź"))
                              << QStringLiteral("Łódź") << false;
        QTest::newRow("empty text") << 1 << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""))
                                    << QString() << false;
        QTest::newRow("text with no bytes") << 1 << QVariant() << QVariant() << QStringLiteral("def") << true;
        QTest::newRow("number 5") << 4 << QVariant(5) << QVariant(5) << QStringLiteral("5") << false;
        QTest::newRow("number all bits")
            << 4 << QVariant(qint64(0xFFFFFFFF)) << QVariant(-1) << QStringLiteral("-1") << false;
        QTest::newRow("expandable text")
            << 2 << QVariant(QStringLiteral("%TEMP%")) << QVariant() << QStringLiteral("def") << true;
        QTest::newRow("binary") << 3 << QVariant(QByteArray("\x01\x02", 2)) << QVariant()
                                << QStringLiteral("def") << true;
    }
    void valueKinds()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, data);
        QFETCH(QVariant, got);
        QFETCH(QString, read);
        QFETCH(bool, replaced);
        putRaw(Base, QStringLiteral("V"), kind, data);
        QCOMPARE(RegValueGet(Base, QStringLiteral("V")), got);
        QCOMPARE(RegRead(Base, QStringLiteral("V"), QStringLiteral("def")), read);
        const auto stored = SettingsStore::instance().value(
            {QStringLiteral("SOFTWARE"), QStringLiteral("Test")}, QStringLiteral("V"));
        QVERIFY(stored);
        // Replaced means the stored value is now kind 1 holding exactly "def".
        QCOMPARE(stored->Kind == 1 && stored->Data == QVariant(QStringLiteral("def")), replaced);
    }

    // RegSave creates the missing intermediate keys. Key and value names then match in any letter
    // case, Polish letters included.
    void saveCreatesParentsAndNamesIgnoreCase()
    {
        const QString path = Base + QStringLiteral("\\Żółć\\Gęś");
        RegSave(path, QStringLiteral("Zapisz błędy"), QStringLiteral("1"));
        QVERIFY(RegKeyExists(Base + QStringLiteral("\\ŻÓŁĆ")));
        QCOMPARE(
            RegRead(QStringLiteral("software\\TEST\\żółć\\GĘŚ"), QStringLiteral("ZAPISZ BŁĘDY"), QString()),
            QStringLiteral("1"));
        // One value: a write under another case replaces it and keeps the first spelling.
        RegSave(path, QStringLiteral("zapisz BŁĘDY"), QStringLiteral("0"));
        const auto names =
            SettingsStore::instance().valueNames({QStringLiteral("SOFTWARE"), QStringLiteral("Test"),
                                                  QStringLiteral("Żółć"), QStringLiteral("Gęś")});
        QCOMPARE(names.value_or(QStringList()), QStringList{QStringLiteral("Zapisz błędy")});
        QCOMPARE(RegRead(path, QStringLiteral("Zapisz błędy"), QString()), QStringLiteral("0"));
        // Full case folding.
        RegSave(Base, QStringLiteral("Straße"), QStringLiteral("s"));
        QCOMPARE(RegRead(Base, QStringLiteral("STRASSE"), QStringLiteral("x")), QStringLiteral("s"));
    }

    // A leading, trailing or doubled backslash makes an empty path part. Such a path is never
    // created, reads give the default, and RegSave throws DzError.
    void badPaths()
    {
        for (const QString& path : {QStringLiteral("\\SOFTWARE"), QStringLiteral("SOFTWARE\\"),
                                    QStringLiteral("SOFTWARE\\\\Test")}) {
            RegKeyCreate(path, RegRoot::CurrentUser);
            QVERIFY(!RegKeyExists(path));
            QCOMPARE(RegRead(path, QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
            QVERIFY_THROWS_EXCEPTION(DzError, RegSave(path, QStringLiteral("a"), QStringLiteral("b")));
        }
        QStringList names;
        QVERIFY(!RegEnumKeys(QString(), names)); // nothing anywhere yet
    }

    // RegEnumKeys returns false and leaves the list as it was for a missing or childless key. Once
    // subkeys exist it replaces the contents, "stare" included, with the names sorted ignoring
    // case, "Ćma" after "gamma", followed by an empty entry.
    void enumeration()
    {
        QStringList names{QStringLiteral("stare")};
        QVERIFY(!RegEnumKeys(Base, names)); // missing key
        RegKeyCreate(Base, RegRoot::CurrentUser);
        QVERIFY(!RegEnumKeys(Base, names)); // no subkeys
        QCOMPARE(names, QStringList{QStringLiteral("stare")});

        for (const QString& n : {QStringLiteral("beta"), QStringLiteral("Alfa"), QStringLiteral("Ćma"),
                                 QStringLiteral("ALFB"), QStringLiteral("gamma")})
            RegKeyCreate(Base + u'\\' + n, RegRoot::CurrentUser);
        QVERIFY(RegEnumKeys(Base, names));
        QCOMPARE(names, (QStringList{QStringLiteral("Alfa"), QStringLiteral("ALFB"), QStringLiteral("beta"),
                                     QStringLiteral("gamma"), QStringLiteral("Ćma"), QString()}));
    }

    // RegKeyName makes a data string, backslashes included, a single key level, so only one subkey
    // appears and no "serwer" key is made. A plain name passes through unchanged.
    void keyNamesFromData()
    {
        const QString name = QStringLiteral("\\\\serwer\\drukarka \xFDD0 1");
        QCOMPARE(RegKeyName(QStringLiteral("Zwykła nazwa")), QStringLiteral("Zwykła nazwa"));
        const QString path = Base + u'\\' + RegKeyName(name);
        RegSave(path, QStringLiteral("v"), QStringLiteral("1"));
        QCOMPARE(keysOf(Base), QStringList{name});
        QCOMPARE(RegRead(path, QStringLiteral("v"), QString()), QStringLiteral("1"));
        QVERIFY(!RegKeyExists(Base + QStringLiteral("\\serwer")));
        // Names handed as names are never split.
        QVERIFY(RegKeyDelete(Base, name));
        QVERIFY(keysOf(Base).isEmpty());
    }

    // RegKeyDelete returns false for a key with subkeys, for a missing parent and for a missing
    // child. Names match ignoring case.
    void deleteKey()
    {
        RegSave(Base + QStringLiteral("\\A\\B"), QStringLiteral("v"), QStringLiteral("1"));
        QVERIFY(!RegKeyDelete(Base, QStringLiteral("a"))); // has a subkey
        QVERIFY(RegKeyExists(Base + QStringLiteral("\\A\\B")));
        QVERIFY(!RegKeyDelete(Base + QStringLiteral("\\Brak"), QStringLiteral("B")));
        QVERIFY(!RegKeyDelete(Base, QStringLiteral("Brak")));
        QVERIFY(RegKeyDelete(Base + QStringLiteral("\\a"), QStringLiteral("b")));
        QVERIFY(RegKeyDelete(Base, QStringLiteral("A")));
        QVERIFY(!RegKeyExists(Base + QStringLiteral("\\A")));
        // Its values went with it.
        RegKeyCreate(Base + QStringLiteral("\\A\\B"), RegRoot::CurrentUser);
        QVERIFY(!RegValueGet(Base + QStringLiteral("\\A\\B"), QStringLiteral("v")).isValid());
    }

    // Keys reaching three levels below K are removed with K. With a key four levels down the call
    // returns false: A, which comes before B, is gone, while K, B's branch and C remain.
    void deleteTree_data()
    {
        QTest::addColumn<QStringList>("keys"); // below Base\K
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("left"); // below Base
        QTest::newRow("values only") << QStringList{} << true << QStringList{};
        QTest::newRow("child with child") << QStringList{QStringLiteral("C\\G")} << true << QStringList{};
        QTest::newRow("three levels")
            << QStringList{QStringLiteral("C1\\G\\H1"), QStringLiteral("C1\\G\\H2"), QStringLiteral("C2")}
            << true << QStringList{};
        QTest::newRow("four levels")
            << QStringList{QStringLiteral("A"), QStringLiteral("B\\G\\H\\X"), QStringLiteral("C")} << false
            << QStringList{
                   QStringLiteral("K"),          QStringLiteral("K\\B"),          QStringLiteral("K\\B\\G"),
                   QStringLiteral("K\\B\\G\\H"), QStringLiteral("K\\B\\G\\H\\X"), QStringLiteral("K\\C")};
    }
    void deleteTree()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, result);
        QFETCH(QStringList, left);
        RegSave(Base + QStringLiteral("\\K"), QStringLiteral("v"), QStringLiteral("1"));
        for (const QString& k : keys)
            RegSave(Base + QStringLiteral("\\K\\") + k, QStringLiteral("v"), QStringLiteral("1"));
        // "k" in lowercase must still match K.
        QCOMPARE(RegKeyDeleteTree(Base, QStringLiteral("k")), result);

        QStringList found;
        // Collects every key below Base as a path relative to Base, depth first in enumeration
        // order, for comparison with the left column.
        std::function<void(const QString&, const QString&)> walk = [&](const QString& path,
                                                                       const QString& rel) {
            for (const QString& n : keysOf(path)) {
                const QString r = rel.isEmpty() ? n : rel + u'\\' + n;
                found << r;
                walk(path + u'\\' + n, r);
            }
        };
        walk(Base, QString());
        QCOMPARE(found, left);
    }

    // A missing parent returns true, but an existing parent without the child returns false.
    void deleteTreeMissing()
    {
        QVERIFY(RegKeyDeleteTree(Base + QStringLiteral("\\Brak"), QStringLiteral("K")));
        RegKeyCreate(Base, RegRoot::CurrentUser);
        QVERIFY(!RegKeyDeleteTree(Base, QStringLiteral("K")));
    }

    // A number kind stores -1 and reads back as a number, and a text kind stores 7 as "7". Kind 3
    // leaves nothing readable, and a write to a missing key neither writes nor creates the key.
    void numbersWritten()
    {
        RegKeyCreate(Base, RegRoot::CurrentUser);
        RegValueWrite(Base, QStringLiteral("n"), -1, RegTypeNumber);
        RegValueWrite(Base, QStringLiteral("t"), 7, RegTypeText);
        RegValueWrite(Base, QStringLiteral("x"), 7, 3);
        RegValueWrite(Base + QStringLiteral("\\Brak"), QStringLiteral("n"), 1, RegTypeText);
        QCOMPARE(RegValueGet(Base, QStringLiteral("n")), QVariant(-1));
        QCOMPARE(RegValueGet(Base, QStringLiteral("t")), QVariant(QStringLiteral("7")));
        QVERIFY(!RegValueGet(Base, QStringLiteral("x")).isValid());
        QVERIFY(!RegKeyExists(Base + QStringLiteral("\\Brak")));
    }

    // Two processes write under one key at once: nothing of either is lost.
    void twoProcesses()
    {
        const int count = 150;
        QProcess a, b;
        const QStringList common{QStringLiteral("--writer"), storeFile()};
        a.start(QCoreApplication::applicationFilePath(),
                QStringList(common) << QStringLiteral("a") << QString::number(count));
        b.start(QCoreApplication::applicationFilePath(),
                QStringList(common) << QStringLiteral("b") << QString::number(count));
        QVERIFY(a.waitForFinished(240000));
        QVERIFY(b.waitForFinished(240000));
        QCOMPARE(a.exitStatus(), QProcess::NormalExit);
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        const QString key = QStringLiteral("Wspólny\\Klucz");
        for (int i = 0; i < count; ++i) {
            const QString n = QString::number(i);
            QCOMPARE(RegValueGet(key, QStringLiteral("a") + n), QVariant(n));
            QCOMPARE(RegValueGet(key, QStringLiteral("b") + n), QVariant(n));
            QCOMPARE(RegValueGet(key + QStringLiteral("\\Pod") + n, QStringLiteral("a")),
                     QVariant(QStringLiteral("x")));
            QCOMPARE(RegValueGet(key + QStringLiteral("\\Pod") + n, QStringLiteral("b")),
                     QVariant(QStringLiteral("x")));
            const QString first = RegValueGet(key, QStringLiteral("Pierwszy ") + n).toString();
            QVERIFY(first == u"a" || first == u"b");
        }
        QCOMPARE(keysOf(key).size(), count);
    }
};

int main(int argc, char* argv[])
{
    // Writer mode needs exactly five arguments: program, flag, file, tag and count. It is checked
    // before QCoreApplication is built, so a child never runs the test suite.
    if (argc == 5 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    QCoreApplication app(argc, argv);
    TstModSysRegistry t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ModSysRegistry.moc"
