#pragma once

// Installs the main window's command "mnuSloPracownicy" (menu Słownik > Pracownicy, its toolbar button and
// the start window "Pracownicy"): the employee list, shown maximised, which opens the employee card; and the
// list-window commands of the main window (KartotekaKomendyInstaluj); "mnuNarzImport" (Baza > Importuj...),
// the contractor import.
void PracownicyKomendyInstaluj();
