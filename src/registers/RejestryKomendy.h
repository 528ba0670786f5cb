#pragma once

// Installs the main window's register commands "mnuParRejestr" and "mnuNarzKreRejestr".
void RejestryKomendyInstaluj();
