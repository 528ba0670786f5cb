#pragma once

// Enabling of the main window's commands. Each routine switches the menu entries, their twins in the
// list pop-up menu and the toolbar buttons (found by tool tip) that belong together. Every step stands
// alone: with no main window, or a control that is missing, the step is skipped.

// Find, select rows, copy rows (and the hidden copy of address data); then PrintEnable, SumEnable and
// FilterEnable, in this order.
void ListCommandsEnable(bool enabled, bool sumyWidoczne);

// Baza > Drukuj, the pop-up "Drukuj..." and the toolbar button "Drukuj...": the flag, turned off for a
// user who may only view, turned on for the level "P+W".
void PrintEnable(bool enabled);

// Edycja > Filtr, the pop-up "Filtr..." and the toolbar button "Filtr...".
void FilterEnable(bool enabled);

// Kartoteka > Sumuj, the pop-up "Sumuj" and the toolbar button "Sumuj" (released when disabled); the
// check marks show sumyWidoczne while enabled.
void SumEnable(bool enabled, bool sumyWidoczne);

// Every command that needs an open database, every toolbar button and both selectors.
void MenuBazaEnable(bool enabled);

// The hidden replica entries: on only for a connected database whose settings mark a replica.
void ReplicaCommandsEnable();

// The print state PrintEnable gives for the flag and the current user.
bool PrintStan(bool enabled);
