/*
 * Tests the settings store against real files in temporary folders: where its file lives by
 * default, how a damaged or unusable file is reported, the owner-only rights on the file and
 * folder it creates, case-insensitive key lookup that keeps the stored case, and nested
 * transactions. Each test opens a store with setPath before its first call. Keys are lists of
 * names from the root down, and values are stored with a kind and data. The first call after
 * setPath is where the file is opened and checked, so errors surface there as DzError.
 */
#include "DzError.h"
#include "SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstSettingsStore : public QObject
{
    Q_OBJECT

private:
    // A two-level key whose first name has non-ASCII letters, so case matching is tested beyond
    // ASCII.
    const QStringList A{QStringLiteral("Główny"), QStringLiteral("A")};

    // Gives the stored data of a value, or an invalid QVariant when the store finds no such value,
    // so QCOMPARE can check both cases.
    static QVariant text(SettingsStore& s, const QStringList& key, const QString& name)
    {
        const auto v = s.value(key, name);
        return v ? v->Data : QVariant();
    }

private slots:
    void defaultPathIsPerUser()
    {
        // The default file sits under XDG_CONFIG_HOME in a per-application folder, so the test
        // depends on the environment it runs in.
        const QString expected =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Deruroraz/settings.db");
        QCOMPARE(SettingsStore::defaultPath(), expected);
    }

    void failureNamesTheFileInPolish()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.db"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' make a file that exists but cannot be read as the store's format,
            // so the first call must fail on opening it.
            f.write(QByteArray(4096, 'x')); // not a settings file
        }
        SettingsStore s;
        s.setPath(file);
        try {
            // createKey is the first use after setPath, so the open error surfaces here rather
            // than at setPath.
            s.createKey(A);
            QFAIL("no error");
        } catch (const DzError& e) {
            // The message shown to the user names the file and uses Polish wording with no English
            // term, while source() keeps the underlying library's English text for diagnosis.
            QVERIFY2(e.description().contains(file), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("uszkodzony")), qPrintable(e.description()));
            QVERIFY2(!e.description().contains(QLatin1String("database")), qPrintable(e.description()));
            QVERIFY2(e.source().contains(QLatin1String("not a database")), qPrintable(e.source()));
        }
    }

    void fileAndFolderCreatedAndKept()
    {
        QTemporaryDir dir;
        // The two parent folders do not exist yet; the store must create the whole chain on first
        // write.
        const QString file = dir.filePath(QStringLiteral("nowy/folder/settings.db"));
        SettingsStore s;
        s.setPath(file);
        s.createKey(A);
        QVERIFY(s.setValue(A, QStringLiteral("Nazwa"), {SettingsStore::KindText, QStringLiteral("Łąka")}));
        s.close();
        // close() must leave the data on disk; the second store below reads it back from the file
        // alone.
        QVERIFY(QFileInfo::exists(file));
        // Private to the user: the folder it made 0700, the file 0600.
        const auto tylkoWlasciciel = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                     QFileDevice::ExeUser;
        // Only the folder holding the file is checked, expecting owner read, write and search only
        // (0700). On Unix, Qt reports the User flags equal to the Owner flags for the file's
        // owner.
        QCOMPARE(QFileInfo(QFileInfo(file).absolutePath()).permissions(), tylkoWlasciciel);
        QCOMPARE(QFileInfo(file).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser);
        SettingsStore again;
        again.setPath(file);
        // The value was written as "Nazwa" and is read as "NAZWA", so value names are matched
        // without regard to case.
        QCOMPARE(text(again, A, QStringLiteral("NAZWA")), QVariant(QStringLiteral("Łąka")));
    }

    void keysKeepTheirCase()
    {
        QTemporaryDir dir;
        SettingsStore s;
        s.setPath(dir.filePath(QStringLiteral("s.db")));
        s.createKey({QStringLiteral("Główny"), QStringLiteral("Ósemka")});
        // Each name differs only in case from the existing key, so the store reuses
        // "Główny/Ósemka" and adds only "x" below it.
        s.createKey({QStringLiteral("GŁÓWNY"), QStringLiteral("ÓSEMKA"), QStringLiteral("x")});
        // An empty list asks for the root's subkeys; the root lists the first-stored spelling.
        QCOMPARE(s.subkeys({}).value(), QStringList{QStringLiteral("Główny")});
        QCOMPARE(s.subkeys({QStringLiteral("główny")}).value(), QStringList{QStringLiteral("Ósemka")});
        // A missing key gives no list at all, which is distinct from an existing key with no
        // subkeys.
        QVERIFY(!s.subkeys({QStringLiteral("Brak")}).has_value());
        QVERIFY(
            s.renameKeyCase({QStringLiteral("główny"), QStringLiteral("ósemka")}, QStringLiteral("ósemKA")));
        // renameKeyCase refuses a new name that is more than a change of case and returns false.
        QVERIFY(
            !s.renameKeyCase({QStringLiteral("główny"), QStringLiteral("ósemka")}, QStringLiteral("inna")));
        QCOMPARE(s.subkeys({QStringLiteral("główny")}).value(), QStringList{QStringLiteral("ósemKA")});
        QVERIFY(s.keyExists({QStringLiteral("Główny"), QStringLiteral("Ósemka"), QStringLiteral("X")}));
        // An empty name anywhere in the key path is rejected with DzError.
        QVERIFY_THROWS_EXCEPTION(DzError, s.createKey({QStringLiteral("Główny"), QString()}));
    }

    void transactions()
    {
        QTemporaryDir dir;
        SettingsStore s;
        s.setPath(dir.filePath(QStringLiteral("s.db")));
        s.createKey(A);
        const StoredValue one{SettingsStore::KindText, QStringLiteral("1")};
        // A failure undoes the whole transaction.
        QVERIFY_THROWS_EXCEPTION(DzError, s.transaction([&] {
            s.setValue(A, QStringLiteral("a"), one);
            s.createKey(QStringList(A) << QStringLiteral("B"));
            // The throw escapes the transaction, so both the value and the new key written inside
            // it must be rolled back.
            throw DzError(5, QStringLiteral("x"));
        }));
        QVERIFY(!s.value(A, QStringLiteral("a")));
        QVERIFY(!s.keyExists(QStringList(A) << QStringLiteral("B")));
        // A failing inner step caught inside undoes only itself.
        s.transaction([&] {
            s.setValue(A, QStringLiteral("a"), one);
            try {
                // An inner transaction behaves like a savepoint: its own throw undoes only "b",
                // and the outer transaction keeps "a" and commits "c".
                s.transaction([&] {
                    s.setValue(A, QStringLiteral("b"), one);
                    throw DzError(5, QStringLiteral("x"));
                });
            } catch (const DzError&) {
            }
            s.setValue(A, QStringLiteral("c"), one);
        });
        // valueNames lists "a" then "c"; "b" from the failed inner step is absent.
        QCOMPARE(s.valueNames(A).value(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }

    // A file left readable by others is narrowed to the user when the store opens it.
    void openNarrowsAReadableFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.db"));
        {
            SettingsStore s;
            s.setPath(file);
            // The block ends the store's life so the file is closed before its rights are changed
            // below.
            s.createKey(A);
        }
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        SettingsStore s;
        s.setPath(file);
        // Reading the key opens the file, and opening is what narrows the rights.
        QVERIFY(s.keyExists(A));
        QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void unwritableFileFails()
    {
        QTemporaryDir dir;
        SettingsStore s;
        // A folder given as the file path makes opening fail. Both a write and a read must throw
        // rather than return an empty result.
        s.setPath(dir.path()); // a folder, not a file
        QVERIFY_THROWS_EXCEPTION(DzError, s.createKey(A));
        QVERIFY_THROWS_EXCEPTION(DzError, s.keyExists(A));
    }
};

QTEST_GUILESS_MAIN(TstSettingsStore)
#include "tst_SettingsStore.moc"
