#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <sqlite3.h>

// What the Jet functions share: reading SQLite values as VB does and giving results.
namespace jet::detail {

using Ctx = sqlite3_context;
using Val = sqlite3_value;

inline const QDate kZeroDate(1899, 12, 30);

bool isNull(Val* v);
QString rawText(Val* v);
// Polish decimal comma, no grouping; whole numbers without decimals.
QString numberToText(double d, QChar point = QLatin1Char(','));
// The text form of a value as '&' and CStr give it.
QString textOf(Val* v);
bool parseNumber(const QString& text, double* out);
bool numberOf(Val* v, double* out);
QDateTime dateOf(Val* v);
void resultText(Ctx* c, const QString& s);
void resultDate(Ctx* c, const QDateTime& dt);
void resultNumber(Ctx* c, double d);
// A Jet error as the function's result ("jet:<number>", read back by JetNumberForSqlite).
void resultError(Ctx* c, long number);
// Error 3464 (type mismatch) as the function's result.
void mismatch(Ctx* c);
// A value taken as a condition: non-zero and not Null.
bool truth(Val* v);

// One scalar function to register.
struct FunctionDef
{
    const char* name;
    int args;
    void (*fn)(Ctx*, int, Val**);
    bool deterministic;
};
void registerDefs(sqlite3* db, const FunctionDef* defs, int count);

// The functions by kind.
void registerTextFunctions(sqlite3* db);
void registerValueFunctions(sqlite3* db);
void registerDateFunctions(sqlite3* db);
void registerFormatFunctions(sqlite3* db);

} // namespace jet::detail
