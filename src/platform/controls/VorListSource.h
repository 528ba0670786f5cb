#pragma once

#include "jet/dao/Database.h"

#include <QList>
#include <QString>
#include <QVariant>

// One entry of a selector or list: its value (key) and the text shown. A null value (an invalid
// QVariant) is the empty choice.
struct VorEntry
{
    QVariant value;
    QString text;
};

// The list source of the suite's controls: an SQL text run on the control's database (first column the
// value, second the text; a single column serves as both), or "LIST " followed by entries value;text
// separated by "|" (an entry without ";" is its own text).
class VorListSource
{
public:
    static bool IsFixedList(const QString& source);
    static QList<VorEntry> ParseFixedList(const QString& source);

    // The entries of a source. An empty source gives no entries; an SQL source without a database throws
    // DzError 91. Database errors pass to the caller.
    static QList<VorEntry> Load(const jet::Database& db, const QString& source);

    // The source of a control that names a dictionary but no SQL: the dictionary's table (the tag in lower
    // case) with its key "ind" + the tag's last three letters and its name ordered by name; the employees
    // ("SWPRA") and users ("DBOSO") as surname and first name. A tag that is no plain name throws DzError 5.
    static QString DictionarySql(const QString& tag);

    // The source a control reads: its SQL, else its dictionary's.
    static QString SourceOf(const QString& sql, const QString& slownik);

    // Value equality as the controls select by value: Null only equals Null; numbers (and texts that are
    // numbers, against a number) compare by value; anything else compares as text.
    static bool ValuesEqual(const QVariant& a, const QVariant& b);

    // True for Null: an invalid QVariant or a null value of any type.
    static bool IsNull(const QVariant& v);
};
