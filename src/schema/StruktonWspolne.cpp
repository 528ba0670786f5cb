#include "StruktonWspolne.h"

#include "ModSysSettings.h"
#include "jet/Database.h"

std::optional<SchemaWersja> StruktonWersja(jet::Database& db)
{
    jet::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT VerMajor, VerMinor FROM dbprg WHERE Indprg = ?"),
                         {SchemaProgramKod()}, jet::dbOpenSnapshot);
    std::optional<SchemaWersja> w;
    if (!rs.Eof())
        w = SchemaWersja{rs.Fields(0).Value().toInt(), rs.Fields(1).Value().toInt()};
    rs.Close();
    return w;
}

QString StruktonStatusKlucz()
{
    return SuiteKey + QStringLiteral("\\Strukton bazy");
}

QString StruktonStatusWartosc()
{
    return QStringLiteral("Aktualizacja status");
}
