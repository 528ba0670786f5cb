#pragma once

class VorCombo;

// The current register and the main window's register selector `cmbKviRejestr`.

// The register selector: the one on the main window, or nullptr while there is none.
VorCombo* RejestrSelektor();

// After every opening of a database: fills the selector, reads the current register, resets the period
// and makes sure the database has the parameter "FAOZNACZ". Each step's failure is reported and the next
// step runs.
void BazaOdczyt();

// Fills the selector with the registers the logged-in user may see and selects the current one, or the
// remembered one (program parameter "Rejestr") when none is current, without raising its change event.
// Failures pass to the caller.
void RejestrLista();

// Makes the register chosen in the selector current when it exists and has a number template; otherwise
// no register is current. RejestrBiezacy changes only after a whole read, and the selector then shows
// the current register. A failure is reported under "OdczytKviRejestr".
void OdczytKviRejestr();

// Reloads every list bound to the registers dictionary (the selector among them) without raising the
// selector's change event.
void RejestryListyOdswiez();

// Reads the selected register (after a login).
void RejestrWczytaj();

// The user chose another register: it becomes current, and the item list, the operational panel and
// the register parameters dialog are told, in the order they were loaded. Failures pass to the caller.
// First every window may let go of what it prepared for the previous register; when one refuses, the
// previous register stays current and the selector shows it again.
void RejestrZmiana();

// True when a register is current; otherwise asks whether to define one now, opens the register wizard
// on Yes, and gives false either way.
bool RejestrWymagany();
