#pragma once

class QWidget;

// The menu commands of the registers: the parameters of the current register, modeless (a loaded dialog
// is reloaded and brought forward), and the register wizard, modal. Both are owned by the main window and
// open only for a user who may change registers.
void ParRejestrPokaz(QWidget* wlasciciel);
void KreatorRejestrowPokaz(QWidget* wlasciciel);
