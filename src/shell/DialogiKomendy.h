#pragma once

// Installs the main window's commands "mnuBazaNazwa" (company data), "mnuPomocOprog" (About box) and
// "mnuParPakiet" (program parameters).
void DialogiKomendyInstaluj();
