#pragma once

#include <QString>

// The program's product name ("Deruroraz"), used as an error source and file stem.
QString AppProductName();

// The program's title shown as the caption of message boxes.
QString AppTitle();

// Version text "major.minor.patch".
QString AppVersion();

// E-mail address of the program's support: error reports and users' questions go there.
QString AdresBledow();
