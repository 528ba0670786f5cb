#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

// One stored value: its kind and its data. Kind 1 is text, kind 4 a 32-bit number; any other kind
// (written by another program) is kept but reads as missing through the settings functions.
struct StoredValue
{
    int Kind = 0;
    QVariant Data; // text: QString (a null QVariant = stored with no bytes); number: qint32
};

// The per-user settings store: a tree of keys, each with named values, kept in one SQLite file.
// Key and value names ignore letter case over all of Unicode and keep the case they were created with.
// A key is addressed by the list of its names from the root; the names are opaque (a name may hold any
// character, a backslash too). Every operation is atomic against other processes using the same file;
// several operations run as one with transaction().
class SettingsStore
{
public:
    static constexpr int KindText = 1;
    static constexpr int KindNumber = 4;

    // The store of this process, at path() (defaultPath() until setPath() is called).
    static SettingsStore& instance();

    // "<user's configuration folder>/Deruroraz/settings.db".
    static QString defaultPath();

    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Points the store at another file (tests use a temporary folder); an empty path restores the
    // default. The file and its folder are created on first use.
    void setPath(const QString& file);
    QString path() const;

    // Closes the file; the next operation opens it again.
    void close();

    // The failing operations throw DzError (store failures; a transaction that cannot be had in time).

    // Creates the key and its missing parents; returns nothing, the key exists afterwards.
    void createKey(const QStringList& key);
    bool keyExists(const QStringList& key);
    // Direct subkeys in case-insensitive order; nullopt when the key is missing.
    std::optional<QStringList> subkeys(const QStringList& key);
    // Deletes one subkey with its values; false when the parent or the subkey is missing or the subkey
    // still has subkeys of its own.
    bool deleteKey(const QStringList& parent, const QString& name);
    // Changes the stored letter case of a key's own name; false when the key is missing or the new
    // name is not the same name in another case.
    bool renameKeyCase(const QStringList& key, const QString& newName);

    // The value, or nullopt when the key or the value is missing.
    std::optional<StoredValue> value(const QStringList& key, const QString& name);
    // Writes a value into an existing key (a value already there keeps the case of its name);
    // false when the key is missing.
    bool setValue(const QStringList& key, const QString& name, const StoredValue& value);
    // Value names of a key in case-insensitive order; nullopt when the key is missing.
    std::optional<QStringList> valueNames(const QStringList& key);
    // Deletes one value; false when the key or the value is missing.
    bool deleteValue(const QStringList& key, const QString& name);

    // Runs work as one write transaction (BEGIN IMMEDIATE): all of it or, when work throws, none of it.
    // Nested calls join the outer transaction.
    void transaction(const std::function<void()>& work);

    // Letter case folding used to compare names.
    static QString foldName(const QString& name);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};
