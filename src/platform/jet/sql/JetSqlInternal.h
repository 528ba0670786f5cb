#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

struct sqlite3;
struct UCollator;

// Internals of the Jet dialect shared by the engine's parts.
namespace jet::detail {

// What the translator learned about a statement.
struct SqlInfo
{
    QString firstWord;        // upper case: SELECT, INSERT, ...
    bool singleTable = false; // a SELECT over one table without grouping, DISTINCT, UNION or aggregates
    QString table;            // that table's name as written
    int paramCount = 0;       // '?' markers
};

// Translates a Jet text. addRowid: for a single-table SELECT, adds the row id as the last column.
QString translate(const QString& jetSql, SqlInfo* info = nullptr, bool addRowid = false);

// Translates a criteria expression; every name that fieldIndex knows (>= 0) becomes a numbered
// parameter ?(index+1) compared in the Polish order.
QString translateCriteria(const QString& criteria, const std::function<int(const QString&)>& fieldIndex);

// A validation rule with the field implied (">=0", "Is Null Or >0") as an SQL condition on field.
QString translateRule(const QString& rule, const QString& field);

// A Jet expression (defaults): translated, without the statement rules.
QString translateExpression(const QString& expression);

// Quotes an identifier for SQLite.
QString quoteName(const QString& name);

// The stored form of a date without building a zoned QDateTime.
QString stampToStorage(const QDate& date, const QTime& time);
// Reads the stored form into a date and a time; false when the text is not a date.
bool parseStamp(const QString& text, QDate* date, QTime* time);
// A date serial (days since 1899-12-30, the time as the fraction) as a date and time.
QDateTime fromSerial(double serial);
// Dates as the user types them (dd.mm.yyyy, d-m-yyyy, yyyy-mm-dd) or in the stored form, with an optional
// time; invalid when the text is not a date.
QDateTime parseUserDate(const QString& text);

// Rounds to the given decimals with halves to even, as VB does.
double bankersRound(double d, int decimals = 0);

// Collation name registered on every connection.
inline constexpr const char* kCollation = "JETPL";

// Registers the collation, LIKE and the Jet functions on a connection.
void registerFunctions(sqlite3* db);

// The shared collator (Polish, case ignored).
UCollator* polishCollator();

// Compares UTF-8 texts in the Polish order.
int compareUtf8(const char* a, int na, const char* b, int nb);

} // namespace jet::detail
