#pragma once

#include <QString>

class VorCombo;

// The hooks this program gives the suite's shared code, and the refreshes of its list windows.

// The commands a rights level with "D" may not use: the dictionaries of groups, units and departments,
// the register wizard and the register parameters.
bool MenuUprawnieniaDozwolone(const QString& command);

// Enables or disables those commands of the main window for the logged-in user's rights level.
void MenuUprawnienia();

// The windows that may be chosen as the start window: "(brak)", the panel, the items, the employees.
void StartOknoLista(VorCombo& combo);

// Reload the operational panel (keeping its filter), the item list and the employee list (dropping theirs)
// when they are open. Failures pass to the caller.
void PanelRefresh(const QString& operacja);
void KarPrzedmiotyRefresh();
void KarPracownicyRefresh();

// The hooks after a dictionary was edited and for database replicas: nothing to do in this program.
void PrgSlownikRefresh(const QString& tag);
bool PrgReplikaZapisz(const QString& operacja, bool& flaga, const QString& baza, const QString& replika,
                      const QString& haslo);
