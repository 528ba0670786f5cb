#pragma once

#include <QString>

class QWidget;

// Opens the one employee card (loading it when needed) for a new employee (tag "Nowy", key 0) or to edit
// (tag "Popraw", key = indpra), owned by the main window, with parent window `rodzic` (the list). A user
// who may only view sees the card read-only; a new employee is refused him.
void PracownikKartaPokaz(QWidget* rodzic, const QString& tag, qint32 indpra);
