#pragma once

class mdiMenu;

// Installs the main window's database maintenance commands ("mnuNarzDefrag", "mnuNarzArchiw",
// "mnuNarzOdtworz", "mnuNarzZapisz", "mnuNarzNapraw"), the database properties ("mnuBazaZab") and
// known-databases ("mnuBazaLista") dialogs, and the maintenance that runs at start. Each checks the
// administrator's right when it runs.
void BazaKomendyInstaluj();

// The maintenance sequence of Defragmentuj (defrag true) and Utwórz kopię: closes the other windows on
// the user's consent, closes the connection, runs the forced operation and reconnects.
void BazaKonserwacjaKomenda(mdiMenu& m, bool defrag);
