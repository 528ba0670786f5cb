#pragma once

// Installs the main window's Znajdź and Filtr commands (the Edycja menu and the list pop-up menu) for the
// active list window.
void FiltryKomendyInstaluj();
