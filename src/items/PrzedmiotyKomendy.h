#pragma once

// Installs the main window's command that opens the item list.
void PrzedmiotyKomendyInstaluj();
