#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The known databases of this run: the quick list of the main window's database selector.

// One known database.
struct BazaInfo
{
    QString Nazwa;            // file name with its extension ("Replika " + file name for a replica)
    QString Sciezka;          // full path of the file
    QString Haslo;            // database password found when it was tested (memory only, never stored)
    bool TylkoOdczyt = false; // opened read-only (dbpar "BaseReadOnly" = "1")
    QString Uzytkownik;       // id of the user logged in to it
    bool Replika = false;     // a replica opened in place of the missing database file
};

// Entry i belongs to the entry at list index i of the database selector `cmbBaza`. The list has no spare
// element: BazaLista.size() entries, each added with its selector entry and never removed during the run.
extern QList<BazaInfo> BazaLista;

// The names of the subkeys of "Bazy danych" read at start with RegEnumKeys; the last element is an empty
// spare.
extern QStringList BazaKlucze;

// "SOFTWARE\Vorko Software\Dembrix\Bazy danych": the parent key of the known databases.
QString BazyDanychKlucz();
