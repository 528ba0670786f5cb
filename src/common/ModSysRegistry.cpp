/*
 * Implements the registry-style settings functions over the per-user SettingsStore. splitPath
 * turns a backslash path into a list of key names, undoing the escapes that RegKeyName puts into
 * names from data, and that list is what every store call takes. The primitive functions (create,
 * delete, write, exists, get, enumerate, delete tree) catch every exception through ErrIgnore and
 * answer with a neutral result. RegSave and RegRead instead let DzError and store failures reach
 * the caller. Reads pass through readableValue, so only text and int-convertible numbers are ever
 * seen; writes pass through valueWrite, which never creates a key.
 */
#include "ModSysRegistry.h"

#include "DzError.h"
#include "SettingsStore.h"

#include <optional>

namespace {

// Escapes inside one key of a path: EscChar + '/' is a backslash, EscChar twice is EscChar itself.
// EscChar is a Unicode noncharacter, so names typed by people never hold it.
constexpr QChar EscChar(0xFDD0);
// Second character of the backslash escape. RegKeyName turns "a\b" into "a", EscChar, "/", "b",
// and splitPath turns that back into the single key "a\b".
constexpr QChar EscBackslash(u'/');

constexpr long ErrBadPath = 5;

SettingsStore& store()
{
    return SettingsStore::instance();
}

// The keys of a path with their escapes undone; nullopt for a path that names no key
// (an empty key, a broken escape). The empty path is the root.
std::optional<QStringList> splitPath(const QString& path)
{
    QStringList keys;
    if (path.isEmpty())
        return keys;
    // The path is split on raw backslashes first; an escaped backslash is never raw, so it stays
    // inside its part. Two adjacent separators, or a leading or trailing backslash, give an empty
    // part, and the whole path is rejected.
    const QStringList parts = path.split(u'\\');
    for (const QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        // A part without EscChar is its own key name and needs no decoding.
        if (!part.contains(EscChar)) {
            keys << part;
            continue;
        }
        QString name;
        name.reserve(part.size());
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (part[i] != EscChar) {
                name += part[i];
                continue;
            }
            // An EscChar as the last character of a part has nothing to escape, so the path names
            // no key.
            if (i + 1 >= part.size())
                return std::nullopt;
            const QChar next = part[++i];
            if (next == EscBackslash)
                name += u'\\';
            else if (next == EscChar)
                name += EscChar;
            else
                return std::nullopt;
        }
        keys << name;
    }
    return keys;
}

// Used where a bad path must reach the caller as DzError instead of being treated like a missing
// key.
QStringList splitPathOrThrow(const QString& path)
{
    auto keys = splitPath(path);
    if (!keys)
        throw DzError(ErrBadPath, QStringLiteral("Nieprawidłowa ścieżka klucza ustawień: \"%1\".").arg(path));
    return *keys;
}

// A value as the settings functions see it: text or a number; anything else is missing.
QVariant readableValue(const std::optional<StoredValue>& v)
{
    if (!v)
        return {};
    // Text counts only when its data really is a QString. A number counts only when it is non-null
    // and converts to int, and it comes back as an int so callers can tell it from text by typeId.
    if (v->Kind == SettingsStore::KindText && v->Data.typeId() == QMetaType::QString)
        return v->Data;
    if (v->Kind == SettingsStore::KindNumber && v->Data.canConvert<int>() && !v->Data.isNull())
        return QVariant(v->Data.toInt());
    return {};
}

std::optional<QString> readText(const QStringList& key, const QString& valueName)
{
    const QVariant v = readableValue(store().value(key, valueName));
    if (!v.isValid())
        return std::nullopt;
    // Numbers come back as decimal digits, so a stored 42 reads as "42"; nullopt means the value
    // is missing or of an unreadable kind.
    if (v.typeId() == QMetaType::Int)
        return QString::number(v.toInt());
    return v.toString();
}

// Writes into an existing key; false when the key is missing. Throws on store failures and on a number
// that does not fit 32 bits.
bool valueWrite(const QStringList& key, const QString& valueName, const QVariant& value, int type)
{
    // setValue's answer is passed on, which is false for a missing key; valueWrite never creates
    // one.
    if (type == RegTypeText)
        return store().setValue(key, valueName, {SettingsStore::KindText, QVariant(value.toString())});
    if (type == RegTypeNumber) {
        bool ok = false;
        // The value goes through qlonglong so that one beyond 32 bits is caught instead of
        // wrapping. For example, 3000000000 converts but exceeds INT32_MAX and raises overflow
        // (6).
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > INT32_MAX)
            throw DzError(6, QStringLiteral("Przepełnienie"));
        return store().setValue(key, valueName, {SettingsStore::KindNumber, QVariant(qint32(n))});
    }
    // Any other type code writes nothing and answers false.
    return false;
}

} // namespace

QString RegKeyName(const QString& name)
{
    // The common case returns the name unchanged. EscChar itself is doubled so that splitPath can
    // tell a literal EscChar from the start of an escape.
    if (!name.contains(u'\\') && !name.contains(EscChar))
        return name;
    QString out;
    out.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c == u'\\') {
            out += EscChar;
            out += EscBackslash;
        } else if (c == EscChar) {
            out += EscChar;
            out += EscChar;
        } else {
            out += c;
        }
    }
    return out;
}

void RegKeyCreate(const QString& path, RegRoot)
{
    try {
        // A path that splitPath rejects creates nothing; the root argument is not used.
        if (const auto key = splitPath(path))
            store().createKey(*key);
    } catch (...) {
        ErrIgnore("a key that cannot be created is silent, as the registry primitive is");
    }
}

bool RegKeyDelete(const QString& parentPath, const QString& subkeyName)
{
    try {
        const auto parent = splitPath(parentPath);
        // A broken parent path answers false, like a missing parent.
        return parent && store().deleteKey(*parent, subkeyName);
    } catch (...) {
        ErrIgnore("a key that cannot be deleted answers False");
        return false;
    }
}

void RegValueWrite(const QString& path, const QString& valueName, const QVariant& value, int type)
{
    try {
        // Both valueWrite's false and its overflow exception are dropped, so a missing key or a
        // too-large number ends silently.
        if (const auto key = splitPath(path))
            valueWrite(*key, valueName, value, type);
    } catch (...) {
        ErrIgnore("a value that cannot be written is silent, as the registry primitive is");
    }
}

bool RegKeyExists(const QString& path)
{
    try {
        const auto key = splitPath(path);
        return key && store().keyExists(*key);
    } catch (...) {
        ErrIgnore("a key that cannot be read counts as missing");
        return false;
    }
}

QVariant RegValueGet(const QString& path, const QString& valueName)
{
    try {
        const auto key = splitPath(path);
        return key ? readableValue(store().value(*key, valueName)) : QVariant();
    } catch (...) {
        ErrIgnore("a value that cannot be read gives the empty value");
        return {};
    }
}

bool RegEnumKeys(const QString& path, QStringList& names)
{
    try {
        const auto key = splitPath(path);
        if (!key)
            return false;
        const auto subkeys = store().subkeys(*key);
        // An empty subkey list is treated like a missing key: the function answers false and
        // leaves names as it was.
        if (!subkeys || subkeys->isEmpty())
            return false;
        names = *subkeys;
        // The spare empty element is appended after the names, so callers count names.size() - 1
        // of them.
        names << QString();
        return true;
    } catch (...) {
        ErrIgnore("subkeys that cannot be listed answer False");
        return false;
    }
}

bool RegKeyDeleteTree(const QString& parentPath, const QString& keyName)
{
    SettingsStore& st = store();
    try {
        const auto parent = splitPath(parentPath);
        // A missing or broken parent counts as already deleted and answers true.
        if (!parent || !st.keyExists(*parent))
            return true;
        bool result = false;
        // One transaction, committed also when the tree turns out too deep: what was deleted stays deleted.
        st.transaction([&] {
            const QStringList k = QStringList(*parent) << keyName;
            const auto children = st.subkeys(k).value_or(QStringList());
            for (const QString& c : children) {
                const QStringList kc = QStringList(k) << c;
                const auto grandchildren = st.subkeys(kc).value_or(QStringList());
                for (const QString& g : grandchildren) {
                    const QStringList kcg = QStringList(kc) << g;
                    const auto greatGrandchildren = st.subkeys(kcg).value_or(QStringList());
                    for (const QString& h : greatGrandchildren) {
                        // A fourth-level key that still has children stops the walk. The return
                        // only leaves the lambda, so result stays false.
                        if (!st.subkeys(QStringList(kcg) << h).value_or(QStringList()).isEmpty())
                            return; // deeper than three levels
                        // Deletion runs bottom-up, so each deleteKey meets a key whose subkeys are
                        // already gone.
                        st.deleteKey(kcg, h);
                    }
                    st.deleteKey(kc, g);
                }
                st.deleteKey(k, c);
            }
            // Only the top key's deletion decides result; the answers of the inner deleteKey calls
            // are not checked.
            result = st.deleteKey(*parent, keyName);
        });
        return result;
    } catch (...) {
        ErrIgnore("a tree that cannot be deleted answers False");
        return false;
    }
}

void RegSave(const QString& path, const QString& valueName, const QString& text)
{
    const QStringList key = splitPathOrThrow(path);
    // Creating the key and writing the value run in one transaction. valueWrite's exceptions are
    // not caught here.
    store().transaction([&] {
        store().createKey(key);
        valueWrite(key, valueName, text, RegTypeText);
    });
}

QString RegRead(const QString& path, const QString& valueName, const QString& defaultText)
{
    const auto key = splitPath(path);
    if (!key)
        return defaultText; // names no key: like a missing one
    // When the value is already there, it is returned without opening a transaction.
    if (const auto text = readText(*key, valueName))
        return *text;
    // Missing: store the default unless another program stored a value in the meantime.
    QString result = defaultText;
    store().transaction([&] {
        if (const auto text = readText(*key, valueName)) {
            result = *text;
            return;
        }
        // valueWrite writes nothing into a missing key, so the default is stored only in an
        // existing key but is returned either way.
        valueWrite(*key, valueName, defaultText, RegTypeText);
    });
    return result;
}
