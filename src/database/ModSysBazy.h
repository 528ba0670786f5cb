#pragma once

#include "ModSysBazyLista.h"

#include <functional>

class IBazaSelektor;

// The known databases at start and opening a database file: they fill the main window's database
// selector and BazaLista together (see ModSysBazyLista.h).

// At start: every active database of the quick list (BazaKlucze) whose file exists is tested with
// BaseCheck and logged in to; each one that passes is added to the selector and BazaLista, and its due
// maintenance runs (IBazaKonserwacja). An active entry whose file is missing opens its replica when the
// entry allows one, or offers to remove the entry. Then the database used last (program parameter
// "Baza") is selected. True when at least one database passed its test.
bool BaseListRead(IBazaSelektor& cmbBaza);

// Baza > Otwórz: the user picks a .mdb file, which is tested with BaseCheck and selected in the selector
// without running its change handler; a file not listed yet is added (and, when the user agrees, to the
// quick list). When no database is connected it is connected at once; the database commands are enabled.
// True when a file was chosen, passed its test and is selected; the caller then switches to it.
bool BaseOpen(IBazaSelektor& cmbBaza);
// BaseOpen of a file the user named otherwise (a damaged file once repaired); a file of the quick list is not
// offered to it again.
bool BaseOpenPlik(IBazaSelektor& cmbBaza, const QString& sciezka);

// Whether the program ever had a quick list of databases (program key value "Lista baz" = "1"); a user
// who removed every entry gets no new first database. BazyListaZnanaZapisz remembers it.
bool BazyListaZnana();
void BazyListaZnanaZapisz();

// Fills the selector again from BazaLista: text = file name less its last four characters, value = path.
void BaseListFill(IBazaSelektor& cmbBaza);

// The main window's `MenuBazaEnable`, which BaseOpen calls with true; installed by the main window.
// Gives the previous one.
std::function<void(bool)> BaseOpenSetMenuBazaEnable(std::function<void(bool)> menuBazaEnable);
