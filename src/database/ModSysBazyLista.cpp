/*
 * Holds the run's known-database lists and their registry parent key.
 */
#include "ModSysBazyLista.h"

#include "ModSysSettings.h"

QList<BazaInfo> BazaLista;
QStringList BazaKlucze;

QString BazyDanychKlucz()
{
    return SuiteKey + QStringLiteral("\\Bazy danych");
}
