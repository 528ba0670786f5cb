#pragma once

#include "jet/sql/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Writing the contractors of a simulated import file into the table swkon, and the external-number test
// of the simulation. No widgets: the dialog supplies the rows and the chosen values.

// One simulated row: the 17 cells in the order of the import columns (missing cells are empty).
using ImportRekord = QStringList;

// True when no contractor holds the external number (compared without letter case); an empty number
// counts as new. Database errors are raised to the caller.
bool ImportNumZewNowy(const QString& numZew);

struct ImportSymulacja
{
    QList<ImportRekord> rekordy; // the taken lines, cells cut to their columns' lengths
    QStringList duplikaty;       // "Wiersz N: X" for rows repeating an external number of an earlier row
    bool koniec = false;         // the last line was reached
};

// Takes the lines of a file: a line with fewer than two fields is skipped and takes no row number; with
// roznice, a line whose external number the table already holds is skipped too. dalej(so far, line) is
// called after every line, taken or skipped (line counted from 0), and returns false to stop; a run of
// skipped lines so still reaches the caller. Database errors are raised to the caller.
using ImportDalej = std::function<bool(const ImportSymulacja&, qsizetype)>;
ImportSymulacja ImportSymuluj(const QStringList& wiersze, const QString& separator, bool roznice,
                              const ImportDalej& dalej = {});

struct ImportUstawienia
{
    jet::Value grupa;         // swgko key, required
    jet::Value forma;         // swfpl key or empty
    jet::Value identyfikator; // "NIP", "Regon", "PESEL" or empty
    bool usun = false;        // delete every contractor before writing
    bool caloscPliku = true;  // the rows hold every line of the file (no external-number filter)
};

struct ImportWynik
{
    int zapisane = 0;
    int odrzucone = 0;
    QStringList powody;       // "Wiersz N: reason" of the first refused rows
    bool nieUsuniete = false; // the deletion was asked for, but there were no rows to replace the data
};

// Number of refused rows whose reasons are kept.
inline constexpr int ImportPowodowMax = 5;

// Writes the rows in one transaction: the deletion (only when asked, when the rows are the whole file
// and there is at least one row; asked with no rows it is left out and nieUsuniete set) and every accepted
// row are committed together; a row the table's definition refuses is counted and passed over. postep(row) is
// called before each row (1-based) and may raise to stop; any error rolls everything back and is raised to
// the caller.
ImportWynik ImportKontrahenci(const QList<ImportRekord>& rekordy, const ImportUstawienia& ustawienia,
                              const std::function<void(int)>& postep = {});

// The closing message of an import.
QString ImportKomunikat(const ImportWynik& wynik);
