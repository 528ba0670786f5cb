#pragma once

// Installs the main window's command that opens the operational panel (Kartoteka > Panel operacyjny, also
// the start window "Panel").
void PanelKomendyInstaluj();
