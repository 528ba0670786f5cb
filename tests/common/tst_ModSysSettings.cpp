/*
 * Tests the settings layer that sits on a settings store. Each test points the store at a new
 * database file in a temporary folder, clears the global setting variables and records the
 * procedure name of every reported error. Most tests then call RegPakietKeyCreate followed by
 * RegPakietKeyOpen, and check both the values stored under the suite and program keys and the
 * values copied into the globals. The cases cover a first start, a start over existing values, the
 * RegParProgRead/RegParProgSave cache, the flush at exit, and the order of error reports.
 */
#include "AppInfo.h"
#include "ErrorShow.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

class TstModSysSettings : public QObject
{
    Q_OBJECT

private:
    // Created in init and deleted in cleanup, so each test function gets its own store file.
    QTemporaryDir* m_dir = nullptr;
    // Procedure names in the order the handler received them; failuresReported compares the whole
    // list, order included.
    QStringList m_errors;

    // The globals are process-wide and outlive a test function. laterStartReadsProgramKey relies
    // on a global's current value acting as the default, so a value left over from an earlier test
    // would change its result.
    static void resetState()
    {
        ProgramKey.clear();
        UserInfoKey.clear();
        for (QString* s :
             {&FolderBaza, &FolderArchiwum, &FolderRoboczy, &FolderPomoc, &FolderPakiet, &FolderRaport,
              &FolderDokumenty, &OptPopraw2Click, &OptNieZamykaj, &OptBezMapi, &OptAutoRefresh,
              &FontKartoteka, &FontSlownik, &RozmiarMdi, &UserInfoUzytkownik, &UserInfoFirma})
            s->clear();
        // Emptying the cache makes RegParProgRead and RegParProgSave report failures until start
        // fills it again (see failuresReported).
        ParNames.clear();
        ParValues.clear();
    }
    static QStringList subkeys(const QString& path)
    {
        QStringList names;
        RegEnumKeys(path, names);
        return names;
    }
    // A missing value and an empty value both give an empty string here, so the tests check
    // isValid where the difference matters.
    static QString stored(const QString& path, const QString& name)
    {
        return RegValueGet(path, name).toString();
    }
    // The order every test uses: create the keys first, then open them and load the globals.
    static void start()
    {
        RegPakietKeyCreate();
        RegPakietKeyOpen();
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        SettingsStore::instance().setPath(m_dir->filePath(QStringLiteral("settings.db")));
        resetState();
        m_errors.clear();
        // Only the procedure name is kept; the error details are ignored.
        ErrorShowSetHandler([this](const QString& proc, const ErrInfo&) { m_errors << proc; });
    }
    void cleanup()
    {
        // The store is closed before the folder holding its file is deleted.
        SettingsStore::instance().close();
        delete m_dir;
    }

    void firstStart()
    {
        start();
        QVERIFY(m_errors.isEmpty());
        const QString program = QStringLiteral("SOFTWARE\\Vorko Software\\Dembrix\\") + AppTitle();
        QCOMPARE(ProgramKey, program);
        QCOMPARE(UserInfoKey, program + QStringLiteral("\\User Info"));
        // The suite key's subkeys in enumeration order, ending with an empty name.
        QCOMPARE(subkeys(SuiteKey),
                 (QStringList{QStringLiteral("Bazy danych"), AppTitle(), QStringLiteral("Filtry"),
                              QStringLiteral("Raporty"), QString()}));
        QCOMPARE(subkeys(ProgramKey), QStringList{}); // no "User Info"

        // Defaults written on a first start. The three empty entries are stored as empty strings,
        // and "Wersja" takes the running version.
        const QList<std::pair<QString, QString>> values = {
            {QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("0")},
            {QStringLiteral("Popraw2Click"), QStringLiteral("1")},
            {QStringLiteral("Nie zamykaj"), QStringLiteral("0")},
            {QStringLiteral("Bez MAPI"), QStringLiteral("0")},
            {QStringLiteral("Auto Refresh"), QStringLiteral("0")},
            {QStringLiteral("Rozmiar czcionki kartoteki"), QStringLiteral("8")},
            {QStringLiteral("Rozmiar czcionki slownika"), QStringLiteral("8")},
            {QStringLiteral("Rozmiar MDI"), QString()},
            {QStringLiteral("Folder baza"), QString()},
            {QStringLiteral("Folder pakiet"), QString()},
            {QStringLiteral("Wersja"), AppVersion()},
        };
        for (const auto& [name, value] : values) {
            // isValid proves the value exists, since stored() would also return "" for a missing
            // name.
            QVERIFY2(RegValueGet(ProgramKey, name).isValid(), qPrintable(name));
            QCOMPARE(stored(ProgramKey, name), value);
        }
        // Exactly 16 value names end up under the program key, five more than the list above
        // checks.
        QCOMPARE(SettingsStore::instance()
                     .valueNames({QStringLiteral("SOFTWARE"), QStringLiteral("Vorko Software"),
                                  QStringLiteral("Dembrix"), AppTitle()})
                     ->size(),
                 7 + 7 + 2);
        QCOMPARE(OptPopraw2Click, QStringLiteral("1"));
        QCOMPARE(FontSlownik, QStringLiteral("8"));
        // After start the cache holds one real pair plus an empty name/value pair as its last
        // entry.
        QCOMPARE(ParNames, (QStringList{QStringLiteral("Zapisz przy wyjsciu"), QString()}));
        QCOMPARE(ParValues, (QStringList{QStringLiteral("0"), QString()}));
    }

    void laterStartReadsProgramKey()
    {
        // Built the same way as ProgramKey so values can be seeded before start runs.
        const QString program = SuiteKey + u'\\' + AppTitle();
        RegSave(program, QStringLiteral("Folder baza"), QStringLiteral("/dane/bazy"));
        // The suite key's values differ on purpose. For "Folder baza" the program key wins. For
        // "Folder archiwum", which only the suite key has, the global's current value wins and is
        // written back to the program key.
        RegSave(SuiteKey, QStringLiteral("Folder baza"), QStringLiteral("/inne"));
        RegSave(SuiteKey, QStringLiteral("Folder archiwum"), QStringLiteral("/inne"));
        RegSave(program, QStringLiteral("Bez MAPI"), QStringLiteral("2"));
        RegSave(program, QStringLiteral("Wersja"), QStringLiteral("0.9"));
        RegSave(program + QStringLiteral("\\User Info"), QStringLiteral("Firma"),
                QStringLiteral("Przedsiębiorstwo"));
        FolderArchiwum = QStringLiteral("/archiwum"); // the state's value is the default
        start();
        QCOMPARE(FolderBaza, QStringLiteral("/dane/bazy"));
        QCOMPARE(FolderArchiwum, QStringLiteral("/archiwum"));
        QCOMPARE(stored(program, QStringLiteral("Folder archiwum")), QStringLiteral("/archiwum"));
        QCOMPARE(OptBezMapi, QStringLiteral("2"));
        QCOMPARE(UserInfoFirma, QStringLiteral("Przedsiębiorstwo"));
        // A missing user value leaves the global empty, but start stores it as an empty string.
        QCOMPARE(UserInfoUzytkownik, QString());
        QCOMPARE(RegValueGet(UserInfoKey, QStringLiteral("Uzytkownik")), QVariant(QString())); // key exists
        // The seeded "0.9" is overwritten with the running version.
        QCOMPARE(stored(program, QStringLiteral("Wersja")), AppVersion());

        FolderDokumenty = QStringLiteral("/dokumenty");
        // The save writes to both keys: "Folder dokumenty" appears in each, and the suite's
        // "Folder baza" changes from "/inne" to "/dane/bazy".
        RegPakietKeySave();
        QCOMPARE(stored(program, QStringLiteral("Folder dokumenty")), QStringLiteral("/dokumenty"));
        QCOMPARE(stored(SuiteKey, QStringLiteral("Folder dokumenty")), QStringLiteral("/dokumenty"));
        QCOMPARE(stored(SuiteKey, QStringLiteral("Folder baza")), QStringLiteral("/dane/bazy"));
        QVERIFY(m_errors.isEmpty());
    }

    void cacheReads()
    {
        start();
        // The first read of a missing name returns the default and also stores it.
        QCOMPARE(RegParProgRead(QStringLiteral("Szybkie wyszukiwanie"), QStringLiteral("0")),
                 QStringLiteral("0"));
        QCOMPARE(stored(ProgramKey, QStringLiteral("Szybkie wyszukiwanie")), QStringLiteral("0"));
        // The store now says "1", but the next read returns the cached "0" and ignores the new
        // default "7".
        RegSave(ProgramKey, QStringLiteral("Szybkie wyszukiwanie"), QStringLiteral("1"));
        QCOMPARE(RegParProgRead(QStringLiteral("Szybkie wyszukiwanie"), QStringLiteral("7")),
                 QStringLiteral("0"));

        // Saving only updates the cache; the store stays without "Rok".
        RegParProgSave(QStringLiteral("Rok"), QStringLiteral("2019"));
        QCOMPARE(RegParProgRead(QStringLiteral("Rok"), QString()), QStringLiteral("2019"));
        QVERIFY(!RegValueGet(ProgramKey, QStringLiteral("Rok")).isValid());
        // Names compare exactly in the cache.
        QCOMPARE(RegParProgRead(QStringLiteral("ROK"), QStringLiteral("x")), QStringLiteral("x"));
        // Worked count: two entries from start, plus "Szybkie wyszukiwanie", "Rok" and "ROK",
        // gives 5. New names go in before the empty last entry.
        QCOMPARE(ParNames.size(), 5);
        QCOMPARE(ParNames.last(), QString());
        QVERIFY(m_errors.isEmpty());
    }

    // Three rows: "0", "1", and a null string, which means the value is deleted before the flush.
    void saveAllAtExit_data()
    {
        QTest::addColumn<QString>("zapisz");
        QTest::newRow("0") << QStringLiteral("0");
        QTest::newRow("1") << QStringLiteral("1");
        QTest::newRow("missing") << QString();
    }
    void saveAllAtExit()
    {
        QFETCH(QString, zapisz);
        start();
        QCOMPARE(ParValues[0], QStringLiteral("0"));
        // Changed while the program runs: the stored value counts, not the cache.
        if (zapisz.isNull())
            SettingsStore::instance().deleteValue({QStringLiteral("SOFTWARE"),
                                                   QStringLiteral("Vorko Software"),
                                                   QStringLiteral("Dembrix"), AppTitle()},
                                                  QStringLiteral("Zapisz przy wyjsciu"));
        else
            RegSave(ProgramKey, QStringLiteral("Zapisz przy wyjsciu"), zapisz);
        // "Rok" and "rok" are separate cache entries. After the flush, reading "ROK" from the
        // store gives "2020", so the store matches names regardless of case and the later entry
        // wins.
        RegParProgSave(QStringLiteral("Baza"), QStringLiteral("Firma"));
        RegParProgSave(QStringLiteral("Rok"), QStringLiteral("2019"));
        RegParProgSave(QStringLiteral("rok"), QStringLiteral("2020"));
        RegParProgSaveAll();
        QVERIFY(m_errors.isEmpty());
        // Only a stored "1" makes the flush write the cache. With "0" or a deleted value nothing
        // is written, and the deleted value reads "0" afterwards.
        const bool written = zapisz == u"1";
        QCOMPARE(RegValueGet(ProgramKey, QStringLiteral("Baza")).isValid(), written);
        if (written) {
            QCOMPARE(stored(ProgramKey, QStringLiteral("Baza")), QStringLiteral("Firma"));
            QCOMPARE(stored(ProgramKey, QStringLiteral("ROK")), QStringLiteral("2020"));
            QCOMPARE(stored(ProgramKey, QStringLiteral("Zapisz przy wyjsciu")), QStringLiteral("1"));
        } else {
            QVERIFY(!RegValueGet(ProgramKey, QStringLiteral("Rok")).isValid());
            QCOMPARE(stored(ProgramKey, QStringLiteral("Zapisz przy wyjsciu")), QStringLiteral("0"));
        }
    }

    void failuresReported()
    {
        QCOMPARE(RegParProgRead(QStringLiteral("Rok"), QStringLiteral("1")), QString()); // no cache yet
        RegParProgSave(QStringLiteral("Rok"), QStringLiteral("1"));
        SettingsStore::instance().setPath(m_dir->path()); // a folder: the store cannot open
        start();
        RegPakietKeySave();
        // The first two calls fail because the cache is still empty; the last three fail because
        // the store cannot open. Each failing call reports once, under its own name.
        QCOMPARE(m_errors,
                 (QStringList{QStringLiteral("RegParProgRead"), QStringLiteral("RegParProgSave"),
                              QStringLiteral("RegPakietKeyCreate"), QStringLiteral("RegPakietKeyOpen"),
                              QStringLiteral("RegPakietKeySave")}));
    }
};

QTEST_GUILESS_MAIN(TstModSysSettings)
#include "tst_ModSysSettings.moc"
