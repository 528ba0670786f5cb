#pragma once

#include "ModSysBazyLista.h"

#include <QString>

class VorCombo;

// The start-up's part of the known databases and the connection to the database selected in the main
// window's selector.

// The start-up's database list: lists the subkeys of "Bazy danych" into BazaKlucze and reads the known
// databases into the selector and BazaLista (BaseListRead). When the program never had a known database,
// makes the first one, which is then read like any other. True when at least one database can be
// opened; the selector then stands on the remembered one.
bool BazaListaStart(VorCombo* cmbBaza);

// First start: makes an empty database with the creator tool in the user's data folder (or takes the one
// an earlier first start left there) and adds it to the known databases; its administrator "AD" becomes
// the user to log in when none is set. True when the file exists.
bool BazaPierwszaUtworz();

// The entry of BazaLista at the selector's list index, or nullptr.
BazaInfo* BazaWybrana(VorCombo* cmbBaza);

// BaseConnect with the selector's value and the password and read-only flag of the selected entry.
bool BazaPolaczZWyboru(VorCombo* cmbBaza);

// BaseSetUser on the working database with the user of the selected entry.
void UzytkownikZWyboru(VorCombo* cmbBaza);

// The path of the working database ("" before the first connection).
QString BazaOtwartaSciezka();
