#pragma once

// Installs the main window's commands "mnuBazaNazwa" (company
// data) and "mnuPomocOprog" (About box).
void DialogiKomendyInstaluj();
