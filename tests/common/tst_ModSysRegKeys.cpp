/*
 * Tests the functions that keep per-database, printer and report keys in the settings store, each
 * test on a fresh store file in its own temporary directory. Tests call the Reg* functions and
 * then check the result in two ways: through the registry calls, and straight through
 * SettingsStore or raw SQL on the file. Errors reported through ErrorShow are collected into
 * m_errors rather than shown, so every test can assert which procedures, if any, reported a
 * failure. init must run before each test because it points SettingsStore at the new file and sets
 * FolderArchiwum, which the tests expect as a default value.
 */
#include "ErrorShow.h"
#include "ModSysRegKeys.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

using Values = QList<std::pair<QString, QString>>;

// Registry path whose subkeys are the per-database keys; the tests compare its subkey list after
// each save or rename.
const QString Bazy = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\Bazy danych");

// Returns the list exactly as RegEnumKeys fills it, so the expected lists below end with the empty
// string that RegEnumKeys appends after the names.
QStringList subkeys(const QString& path)
{
    QStringList names;
    RegEnumKeys(path, names);
    return names;
}

// An invalid QVariant means the value is absent, and it becomes the marker "<brak>", so a missing
// value cannot pass for an empty one.
QString stored(const QString& path, const QString& name)
{
    const QVariant v = RegValueGet(path, name);
    return v.isValid() ? v.toString() : QStringLiteral("<brak>");
}

} // namespace

class TstModSysRegKeys : public QObject
{
    Q_OBJECT

private:
    // Created in init and deleted in cleanup, so each test gets its own settings.db.
    QTemporaryDir* m_dir = nullptr;
    // Names of the procedures that reported errors through the handler set in init.
    QStringList m_errors;
    // Copied into FolderArchiwum in init; the tests expect it wherever a base key falls back to
    // that folder.
    const QString m_archiwum = QStringLiteral("/archiwum");

    QString storeFile() const { return m_dir->filePath(QStringLiteral("settings.db")); }

    // Reads the key straight from SettingsStore, bypassing the Reg* layer, so the test sees names
    // in the store's own order and every value that was really written. A missing key yields an
    // empty list through value_or.
    static Values valuesOf(const QString& baseName)
    {
        const QStringList key{QStringLiteral("SOFTWARE"), QStringLiteral("Vorko Software"),
                              QStringLiteral("Dembrix"), QStringLiteral("Bazy danych"), baseName};
        Values out;
        for (const QString& n : SettingsStore::instance().valueNames(key).value_or(QStringList()))
            out.append({n, SettingsStore::instance().value(key, n)->Data.toString()});
        return out;
    }

    // Runs SQL on the store's file through a connection of its own.
    void sqlOnStore(const char* sql)
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(storeFile().toUtf8().constData(), &db), SQLITE_OK);
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        // The message is copied before sqlite3_free releases err. The connection is closed before
        // QVERIFY2, because a failing check returns from the function.
        const QString message = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, qPrintable(message));
    }

private slots:
    // Every test starts on an empty store in a new directory, with the errors list cleared.
    void init()
    {
        m_dir = new QTemporaryDir;
        SettingsStore::instance().setPath(storeFile());
        FolderArchiwum = m_archiwum;
        m_errors.clear();
        ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_errors << proc; });
    }
    void cleanup()
    {
        // The store is closed before the directory holding its file is deleted.
        SettingsStore::instance().close();
        delete m_dir;
    }

    // "Kopia co dni" saved as 7 comes back as 3 after RegBaseKeySave, while "Kopia dzienna" stays
    // 1. The save therefore resets some maintenance values, fills in the rest and leaves others
    // alone. Saving under "FIRMA" reuses the existing "Firma" key, which keeps its first spelling.
    void baseKeySaveResetsMaintenance()
    {
        const QString key = RegBaseKeyPath(QStringLiteral("Firma"));
        RegSave(key, QStringLiteral("Kopia co dni"), QStringLiteral("7"));
        RegSave(key, QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
        RegBaseKeySave(QStringLiteral("FIRMA"), QStringLiteral("/dane/Firma.mdb"));
        QCOMPARE(subkeys(Bazy), (QStringList{QStringLiteral("Firma"), QString()}));
        // The expected values are in alphabetical order, so this comparison also requires
        // valueNames to return them in that order.
        QCOMPARE(valuesOf(QStringLiteral("Firma")),
                 (Values{{QStringLiteral("Aktywna"), QStringLiteral("1")},
                         {QStringLiteral("Defragmentacja"), QStringLiteral("0")},
                         {QStringLiteral("Defragmentacja co dni"), QStringLiteral("30")},
                         {QStringLiteral("Defragmentacja data"), QString()},
                         {QStringLiteral("Defragmentacja potwierdz"), QStringLiteral("0")},
                         {QStringLiteral("Folder"), QStringLiteral("/dane/Firma.mdb")},
                         {QStringLiteral("Kopia"), QStringLiteral("0")},
                         {QStringLiteral("Kopia co dni"), QStringLiteral("3")},
                         {QStringLiteral("Kopia data"), QString()},
                         {QStringLiteral("Kopia dzienna"), QStringLiteral("1")},
                         {QStringLiteral("Kopia folder"), m_archiwum},
                         {QStringLiteral("Kopia potwierdz"), QStringLiteral("0")}}));
        QVERIFY(m_errors.isEmpty());
    }

    // The rows cover a new name, a rename with no replica values present, a change of letter case
    // only, the same name, and names with backslashes that must stay one key level each.
    void rename_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("withReplica");
        QTest::newRow("other name") << QStringLiteral("Firma") << QStringLiteral("Firma 2024") << true;
        QTest::newRow("other name, no replica values")
            << QStringLiteral("Firma") << QStringLiteral("Nowa") << false;
        QTest::newRow("letter case only") << QStringLiteral("Łódź") << QStringLiteral("ŁÓDŹ") << true;
        QTest::newRow("same name") << QStringLiteral("Firma") << QStringLiteral("Firma") << false;
        QTest::newRow("backslashes") << QStringLiteral("a\\b") << QStringLiteral("c\\d\\e") << true;
    }
    void rename()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(bool, withReplica);
        RegBaseKeySave(oldName, QStringLiteral("/stare/") + oldName + QStringLiteral(".mdb"));
        const QString oldKey = RegBaseKeyPath(oldName);
        // These maintenance values are set before the rename so the test can check that they carry
        // over unchanged rather than being reset as RegBaseKeySave does.
        RegSave(oldKey, QStringLiteral("Defragmentacja"), QStringLiteral("1"));
        RegSave(oldKey, QStringLiteral("Kopia co dni"), QStringLiteral("7"));
        RegSave(oldKey, QStringLiteral("Kopia folder"), QStringLiteral("/kopie"));
        RegSave(oldKey, QStringLiteral("Defragmentacja data"), QStringLiteral("2024-03-01 10:00:00"));
        RegSave(oldKey, QStringLiteral("Kopia data"), QStringLiteral("2024-03-02 10:00:00"));
        RegSave(oldKey, QStringLiteral("Kopia dzienna"), QStringLiteral("1"));
        if (withReplica) {
            RegSave(oldKey, QStringLiteral("Replika"), QStringLiteral("1"));
            RegSave(oldKey, QStringLiteral("Replika folder"), QStringLiteral("/replika"));
        }
        // A sibling key that the rename must leave untouched.
        RegSave(Bazy + QStringLiteral("\\Inna"), QStringLiteral("Folder"), QStringLiteral("/inna.mdb"));

        RegBaseKeyRename(oldName, newName, QStringLiteral("/nowe/baza.mdb"));
        QVERIFY(m_errors.isEmpty());

        // Expected key names, sorted case-insensitively like the enumeration, with the trailing
        // empty entry added. The old name must be gone; for "same name" the list is Firma, Inna.
        QStringList expectedKeys{QStringLiteral("Inna"), newName};
        expectedKeys.sort(Qt::CaseInsensitive);
        QCOMPARE(subkeys(Bazy), QStringList(expectedKeys) << QString());
        const QString key = RegBaseKeyPath(newName);
        // Folder takes the new path and the values set earlier keep their values. Replica entries
        // that were never set read as m_archiwum.
        const QList<std::pair<QString, QString>> expected = {
            {QStringLiteral("Folder"), QStringLiteral("/nowe/baza.mdb")},
            {QStringLiteral("Aktywna"), QStringLiteral("1")},
            {QStringLiteral("Defragmentacja"), QStringLiteral("1")},
            {QStringLiteral("Defragmentacja co dni"), QStringLiteral("30")},
            {QStringLiteral("Defragmentacja data"), QStringLiteral("2024-03-01 10:00:00")},
            {QStringLiteral("Kopia co dni"), QStringLiteral("7")},
            {QStringLiteral("Kopia data"), QStringLiteral("2024-03-02 10:00:00")},
            {QStringLiteral("Kopia folder"), QStringLiteral("/kopie")},
            {QStringLiteral("Kopia dzienna"), QStringLiteral("1")},
            {QStringLiteral("Replika"), withReplica ? QStringLiteral("1") : m_archiwum},
            {QStringLiteral("Replika folder"), withReplica ? QStringLiteral("/replika") : m_archiwum},
            {QStringLiteral("Replika otworz"), m_archiwum},
            {QStringLiteral("Replika zapis potwierdz"), m_archiwum},
        };
        for (const auto& [name, value] : expected)
            QCOMPARE(stored(key, name), value);
        // 19 values in both replica rows, so the rename writes the replica entries whether or not
        // the old key had them.
        QCOMPARE(valuesOf(newName).size(), 11 + 7 + 1);
    }

    // A rename that fails on the way leaves the old key whole and makes no new one.
    void renameFailingMidway()
    {
        RegBaseKeySave(QStringLiteral("Stara"), QStringLiteral("/stara.mdb"));
        RegSave(RegBaseKeyPath(QStringLiteral("Stara")), QStringLiteral("Kopia co dni"), QStringLiteral("7"));
        const Values before = valuesOf(QStringLiteral("Stara"));
        // The store is closed so the trigger is created through a separate SQLite connection.
        SettingsStore::instance().close();
        // The trigger aborts the insert of "Replika zapis" into the key whose folded name is
        // 'nowa', that is, partway through filling the new key.
        sqlOnStore(
            "CREATE TRIGGER fail_rename BEFORE INSERT ON regvalue "
            "WHEN NEW.name = 'Replika zapis' AND NEW.keyid IN (SELECT id FROM regkey WHERE fold = 'nowa') "
            "BEGIN SELECT RAISE(ABORT, 'test'); END");

        RegBaseKeyRename(QStringLiteral("Stara"), QStringLiteral("Nowa"), QStringLiteral("/nowa.mdb"));
        // The failure is reported once, under RegBaseKeyRename. The key list and values then match
        // the state before the call, so the rename's writes were undone as a whole.
        QCOMPARE(m_errors, QStringList{QStringLiteral("RegBaseKeyRename")});
        QCOMPARE(subkeys(Bazy), (QStringList{QStringLiteral("Stara"), QString()}));
        QCOMPARE(valuesOf(QStringLiteral("Stara")), before);
    }

    // A read of an absent printer and paper returns false, fills in the defaults 1, 15, 15, 20,
    // and creates no Drukarki key. After a save, the backslashed printer name is a single subkey,
    // -12 is stored as the text "-12", and the paper name matches ignoring case.
    void printKeys()
    {
        // -9 is never a default, so it shows which outputs a read left untouched.
        qint16 standard = -9, top = -9, bottom = -9, left = -9;
        QVERIFY(!RegPrintKeyRead(QStringLiteral("HP"), QStringLiteral("A4"), standard, top, bottom, left));
        QCOMPARE((QList<qint16>{standard, top, bottom, left}), (QList<qint16>{1, 15, 15, 20}));
        QVERIFY(!RegKeyExists(SuiteKey + QStringLiteral("\\Drukarki")));

        const QString printer = QStringLiteral("\\\\serwer\\HP LaserJet");
        RegPrintKeySave(printer, QStringLiteral("A4<->"), 0, 10, -12, 25);
        QCOMPARE(subkeys(SuiteKey + QStringLiteral("\\Drukarki")), (QStringList{printer, QString()}));
        QCOMPARE(stored(RegPrintKeyPath(printer, QStringLiteral("A4<->")), QStringLiteral("Margines dolny")),
                 QStringLiteral("-12"));
        QVERIFY(RegPrintKeyRead(printer, QStringLiteral("a4<->"), standard, top, bottom, left));
        QCOMPARE((QList<qint16>{standard, top, bottom, left}), (QList<qint16>{0, 10, -12, 25}));
        QVERIFY(m_errors.isEmpty());
    }

    // "12.5" reads as 12 and "13,5" as 14: both decimal separators are accepted and halves round
    // to even. "abc" stops the read after top, leaving bottom and left at -9. "32768" is above the
    // qint16 maximum of 32767, so the read stops at top. Both bad cases report one error.
    void printKeyBadValues_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QList<qint16>>("read");
        QTest::addColumn<bool>("reported");
        QTest::newRow("halves to even")
            << QStringLiteral("12.5") << QStringLiteral("13,5") << QList<qint16>{1, 12, 14, 20} << false;
        QTest::newRow("not a number")
            << QStringLiteral("7") << QStringLiteral("abc") << QList<qint16>{1, 7, -9, -9} << true;
        QTest::newRow("too large") << QStringLiteral("32768") << QStringLiteral("1")
                                   << QList<qint16>{1, -9, -9, -9} << true;
    }
    void printKeyBadValues()
    {
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        QFETCH(QList<qint16>, read);
        QFETCH(bool, reported);
        const QString key = RegPrintKeyPath(QStringLiteral("HP"), QStringLiteral("A4"));
        RegSave(key, QStringLiteral("Margines gorny"), top);
        RegSave(key, QStringLiteral("Margines dolny"), bottom);
        qint16 standard = -9, t = -9, b = -9, left = -9;
        // Returns true even for bad values, because the key exists.
        QVERIFY(RegPrintKeyRead(QStringLiteral("HP"), QStringLiteral("A4"), standard, t, b, left));
        QCOMPARE((QList<qint16>{standard, t, b, left}), read);
        QCOMPARE(m_errors, reported ? QStringList{QStringLiteral("RegPrintKeyRead")} : QStringList{});
    }

    // A read of a missing report key returns an empty string without creating the key. After a
    // save, the value name matches ignoring case. Reading a missing value stores it as empty, and
    // the whole report string, backslash included, is one subkey of Raporty.
    void reportKeys()
    {
        const QString report = QStringLiteral("Wydruk: Pracownicy\\lista");
        QCOMPARE(RegReportKeyRead(report, QStringLiteral("Szablon")), QString());
        QVERIFY(!RegKeyExists(RegReportKeyPath(report)));
        RepReportKeySave(report, QStringLiteral("Szablon"), QStringLiteral("Karta"));
        QCOMPARE(RegReportKeyRead(report, QStringLiteral("SZABLON")), QStringLiteral("Karta"));
        QCOMPARE(RegReportKeyRead(report, QStringLiteral("Opcja")), QString());
        QCOMPARE(stored(RegReportKeyPath(report), QStringLiteral("Opcja")), QString()); // stored on the way
        QCOMPARE(subkeys(SuiteKey + QStringLiteral("\\Raporty")), (QStringList{report, QString()}));
        QVERIFY(m_errors.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstModSysRegKeys)
#include "tst_ModSysRegKeys.moc"
