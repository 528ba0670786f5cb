#pragma once

#include <QtGlobal>

class QVariant;
class VorCombo;

// The current register and the main window's register selector `cmbKviRejestr`.

// The register selector: the one on the main window, or nullptr while there is none.
VorCombo* RejestrSelektor();

// After every opening of a database: fills the selector, reads the current register, resets the period
// and makes sure the database has the parameter "FAOZNACZ". Each step's failure is reported and the next
// step runs.
void BazaOdczyt();

// Fills the selector with the registers the logged-in user may see and makes the current one, or the
// remembered one (program parameter "Rejestr") when none is current, current again (RejestrUstaw),
// without raising the selector's change event. Failures pass to the caller.
void RejestrLista();

// The one place the current register is set: the register with the key becomes current when the selector
// lists it (the user may see it) and it has a number template; Null or another key leaves none current.
// RejestrBiezacy changes only after a whole read; the selector then shows the current register, and a
// register made current is remembered (program parameter "Rejestr"), which no current register leaves
// as it was. A failure is reported under "OdczytKviRejestr".
void RejestrUstaw(const QVariant& klucz);

// Makes the register chosen in the selector current (RejestrUstaw with the selector's value).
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

// Chooses the register in the selector and makes it current as the user's choice does (RejestrZmiana).
void RejestrWybierz(qint32 klucz);

// True when a register is current; otherwise asks whether to define one now, opens the register wizard
// on Yes, and gives false either way.
bool RejestrWymagany();
