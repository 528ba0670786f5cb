#pragma once

// Installs the file maintenance (the maintenance that runs at start and the main window's sequence around
// Defragmentuj and Utwórz kopię reach it through IBazaKonserwacja), the main window's commands
// "mnuNarzOdtworz", "mnuNarzZapisz", "mnuNarzNapraw", and the database properties ("mnuBazaZab") and
// known-databases ("mnuBazaLista") dialogs. The main window checks the administrator's right of each.
// Also installs the error reporter's filter that names damage of the working database as damage, once,
// with the offer of Napraw.
void BazaKomendyInstaluj();
