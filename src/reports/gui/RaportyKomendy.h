#pragma once

// Installs the main window's report commands: "mnuBazaUstawStyl" (the report style) and "mnuBazaUstawMarg"
// (the printer margins).
void RaportyKomendyInstaluj();
