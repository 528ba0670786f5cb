#pragma once

#include <QString>
#include <QVariant>

class QWidget;
class dokKVKAR;

// Opens the one item card (loading it when needed) owned by the main window: for a new item (tag "Nowy",
// key 0, with the owner and set an opener presets; Null for none) or to edit (tag "Popraw", key =
// indkvi). rodzic is the opening window (refreshed after a save), kontrolka the panel's active control.
// A card holding unsaved edits of another item asks first. Gives the card shown, nullptr when it stays on
// the other item.
dokKVKAR* PrzedmiotKartaPokaz(QWidget* rodzic, const QString& tag, qint32 indkvi,
                              QWidget* kontrolka = nullptr, const QVariant& wlasciciel = QVariant(),
                              const QVariant& parent = QVariant());
