#pragma once

// Installs the main window's report commands: "mnuBazaUstawStyl" (the report style) and "mnuBazaUstawMarg"
// (the printer margins), and the print window as the program's report services (ReportPrint).
void RaportyKomendyInstaluj();
