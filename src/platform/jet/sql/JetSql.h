#pragma once

#include <QDateTime>
#include <QString>

// The Jet dialect on SQLite: the translator every SQL text passes, and the text rules the engine uses
// (Polish order, LIKE patterns), for code that must agree with the database in memory.
namespace jet {

// Turns a Jet SQL text into SQLite SQL: string literals in '...' or "..." (kept byte for byte),
// [names], #dates#, True/False (-1/0), & (text join, Null as empty), TOP n, DISTINCTROW, Mod,
// Jet functions (IIf, Nz, Len, Left, Mid, Format, ...), ORDER BY/GROUP BY in the Polish order.
// A comparison, Not, And, Or, Like, Is Null, In or Between used as a value gives -1/0; text compared
// where no side is a column (whose own order applies) takes the Polish case-blind order.
// '?' stays a parameter marker. Error 3075 for unbalanced quotes, brackets or parentheses.
QString TranslateSql(const QString& jetSql);

// The Polish case-insensitive order used for text in the database: <0, 0, >0. "łódź" equals "ŁÓDŹ";
// "Ą" sorts after "A", "Ł" after "L", "Ś" after "S".
int ComparePolish(const QString& a, const QString& b);

// Jet LIKE: '*' any run, '?' one character, '#' one digit, "[abc]", "[a-z]", "[!abc]"; case ignored
// (Polish letters too).
bool LikeMatch(const QString& text, const QString& pattern);

// Canonical stored form of a date: "yyyy-MM-dd" at midnight, "yyyy-MM-dd HH:mm:ss" otherwise.
QString DateToStorage(const QDateTime& dt);
// Reads the stored form (and other ISO forms); invalid QDateTime when it is not a date.
QDateTime DateFromStorage(const QString& text);

} // namespace jet
