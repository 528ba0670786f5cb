#pragma once

#include <QIcon>

// Pictures of the main window's toolbar buttons and its window icon, drawn at run time; the print preview
// shares the printer.
enum class Ikona { Panel, Kartoteka, Drukuj, Pracownicy, Sumuj, Filtr, Program };

QIcon IkonaNarzedzi(Ikona ikona);
