#pragma once

#include <QString>

class QWidget;

// The folder picker of the folder settings.

// The start folder of the picker that is open.
extern QString FolderStart;

// Lets the user choose a folder, starting at start (at the top of the file system when start is empty).
// The chosen folder's path in the platform's form, or start unchanged when the user cancels. Callers pass
// the title "Wybierz folder", flags 1 (only file-system folders) and root 17 (the computer's drives);
// every folder the dialog offers is a file-system folder.
QString BrowseForFolder(QWidget* owner, const QString& title, int flags, int root, const QString& start);
