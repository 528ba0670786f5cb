#pragma once

#include "ModSysBaza.h"

// A register's items for the benchmarks, in one transaction of the open database: 20 groups and states,
// 500 employees and the items, all items in one statement (a million rows are written in seconds).
inline void BenchPrzedmiotyWypelnij(int items)
{
    BazaWorkspace.BeginTrans();
    BazaDatabase.Execute(QStringLiteral("INSERT INTO swrkv (Nazwa, Rodzaj) VALUES ('Sprzęt', 'L')"));
    for (int g = 1; g <= 20; ++g) {
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swgkv (Nazwa) VALUES (?)"),
                             {QStringLiteral("Grupa %1").arg(g)});
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swskv (Nazwa) VALUES (?)"),
                             {QStringLiteral("Stan %1").arg(g)});
    }
    for (int e = 1; e <= 500; ++e)
        BazaDatabase.Execute(QStringLiteral("INSERT INTO swpra (Nazwisko, Imie) VALUES (?, 'Jan')"),
                             {QStringLiteral("Nowak%1").arg(e)});
    BazaDatabase.Execute(
        QStringLiteral(
            "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i + 1 < ?) "
            "INSERT INTO kvkar (Indrkv, Nazwa, Indskv, Indgkv, Indpra, Ilosc, Cenazak, Numkvi, Numser, "
            "Miesiac, Rok) SELECT 1, 'Przedmiot ' & (i Mod 7919), i Mod 20 + 1, i Mod 20 + 1, "
            "IIf(i Mod 10 = 0, 0, IIf(i Mod 10 = 1, -1, i Mod 500 + 1)), 1 + i Mod 3, (i Mod 1000) / 10.0, "
            "i & '/2024', 'S' & i, 0, 0 FROM c"),
        {items});
    BazaWorkspace.CommitTrans();
}
