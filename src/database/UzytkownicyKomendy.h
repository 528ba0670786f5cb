#pragma once

// Installs the main window's users command "mnuBazaUzyt".
void UzytkownicyKomendyInstaluj();
