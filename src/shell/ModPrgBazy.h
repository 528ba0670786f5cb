#pragma once

#include "ModSysBazyLista.h"

#include <QString>

class IBazaSelektor;
class VorCombo;

// The start-up's part of the known databases and the connection to the database selected in the main
// window's selector.

// The start-up's database list: lists the subkeys of "Bazy danych" into BazaKlucze and reads the known
// databases into the selector and BazaLista (BaseListRead); when none is known, makes the first database.
// True when at least one database can be opened; the selector then stands on the remembered one.
bool BazaListaStart(VorCombo* cmbBaza);

// First start: makes an empty database with the creator tool in the user's data folder, adds it to the
// known databases and to the selector, logged in as the administrator. True when it can be opened.
bool BazaPierwszaUtworz(IBazaSelektor& cmbBaza);

// The entry of BazaLista at the selector's list index, or nullptr.
BazaInfo* BazaWybrana(VorCombo* cmbBaza);

// BaseConnect with the selector's value and the password and read-only flag of the selected entry.
bool BazaPolaczZWyboru(VorCombo* cmbBaza);

// BaseSetUser on the working database with the user of the selected entry.
void UzytkownikZWyboru(VorCombo* cmbBaza);

// The path of the working database ("" before the first connection).
QString BazaOtwartaSciezka();
