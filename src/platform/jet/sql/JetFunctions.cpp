// The Jet functions, LIKE and the Polish collation on a connection.
#include "JetFunctionValues.h"
#include "JetSqlInternal.h"

namespace jet::detail {

namespace {

int collate(void*, int na, const void* a, int nb, const void* b)
{
    return compareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

void registerFunctions(sqlite3* db)
{
    sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, collate);
    registerTextFunctions(db);
    registerValueFunctions(db);
    registerDateFunctions(db);
    registerFormatFunctions(db);
}

} // namespace jet::detail
