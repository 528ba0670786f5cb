#pragma once

// Enabling of the main window's commands. Each routine switches the menu entries and their twins in the
// list pop-up menu that belong together; a toolbar button follows the menu entry it stands for (see
// mdiMenu), so it always agrees with it. Every step stands alone: with no main window, or a control that
// is missing, the step is skipped.

// Find, select rows, copy rows (and the hidden copy of address data); then PrintEnable, SumEnable and
// FilterEnable, in this order.
void ListCommandsEnable(bool enabled, bool sumyWidoczne);

// Baza > Drukuj and the pop-up "Drukuj..." (with the toolbar button "Drukuj..."): the flag, turned off for a
// user who may only view, turned on for the level "P+W".
void PrintEnable(bool enabled);

// Edycja > Filtr and the pop-up "Filtr..." (with the toolbar button "Filtr...").
void FilterEnable(bool enabled);

// Kartoteka > Sumuj and the pop-up "Sumuj" (with the toolbar button "Sumuj", released when disabled);
// the check marks show sumyWidoczne while enabled.
void SumEnable(bool enabled, bool sumyWidoczne);

// Every command that needs an open database (with the toolbar buttons of those commands) and both
// selectors.
void MenuBazaEnable(bool enabled);

// The hidden replica entries: on only for a connected database whose settings mark a replica.
void ReplicaCommandsEnable();

// The print state PrintEnable gives for the flag and the current user.
bool PrintStan(bool enabled);
