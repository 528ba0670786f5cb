#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Settings functions over the per-user settings store, with registry semantics.
//
// A path names a key below the user's root: key names joined by backslashes, no leading or trailing
// backslash ("SOFTWARE\Vorko Software\Dembrix\Bazy danych"); the empty path is the root. A name that
// comes from data (a database, printer, report or filter name) is put into a path only through
// RegKeyName(), so that a backslash inside it never makes a deeper key. Value names and the name
// arguments of RegKeyDelete and RegKeyDeleteTree are single names and are never split.
// Names ignore letter case; values are text (type 1) or 32-bit numbers (type 4).

// The root every path is below. There is only one.
enum class RegRoot { CurrentUser };

constexpr int RegTypeText = 1;
constexpr int RegTypeNumber = 4;

// A name from data as one key of a path: backslashes (and the escape character) are escaped.
// Names without them come back unchanged.
QString RegKeyName(const QString& name);

// Creates the key with all missing parents, or opens an existing one. A failure is silent.
void RegKeyCreate(const QString& path, RegRoot root = RegRoot::CurrentUser);

// Deletes the one named subkey of parent with its values. False when the parent or the subkey is
// missing or the subkey has subkeys.
bool RegKeyDelete(const QString& parentPath, const QString& subkeyName);

// Writes into an existing key: type RegTypeText writes value as text, RegTypeNumber as a 32-bit number;
// another type writes nothing. A missing key writes nothing; nothing is reported.
void RegValueWrite(const QString& path, const QString& valueName, const QVariant& value, int type);

// True when the key exists.
bool RegKeyExists(const QString& path);

// The value: a QString for text, an int for a number, an invalid QVariant when the key or value is missing
// or of another kind.
QVariant RegValueGet(const QString& path, const QString& valueName);

// The names of the direct subkeys in case-insensitive order, followed by one empty spare element
// (so names.size() - 1 names). True when there is at least one; otherwise False and names is untouched.
bool RegEnumKeys(const QString& path, QStringList& names);

// Deletes parent\name with its subkeys down to three levels below it. True when the parent is missing;
// False when the tree is deeper (what was deleted before stays deleted); otherwise whether the key
// itself was deleted.
bool RegKeyDeleteTree(const QString& parentPath, const QString& keyName);

// Creates the key when missing and writes the text value. Throws DzError when it cannot be written.
void RegSave(const QString& path, const QString& valueName, const QString& text);

// The value as text (a number as decimal digits). A missing value gives the default, which is stored
// only when the key exists. Throws DzError when the store fails.
QString RegRead(const QString& path, const QString& valueName, const QString& defaultText);
