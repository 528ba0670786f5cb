#pragma once

#include "jet/dao/Database.h"

#include <QList>
#include <QString>

class QPlainTextEdit;
class QWidget;

// The inputs of a window bound to the fields of a table, and what the user may do in them.

// One input of a window and the field of the table it edits.
struct PoleKontrolki
{
    QWidget* kontrolka;
    const char* pole;
};

// Binds inputs to the fields of a table: a text input (text, number and date boxes, VorClick, multi-line
// boxes) takes at most its field's size as the user types, the size the table's definition in the database
// gives (a text field: 1 to 255 characters). A field that is no text sets no limit. A table or field that
// the database lacks is an error for the caller.
void PolaWiaz(const jet::Database& database, const QString& tabela, const QList<PoleKontrolki>& pola);

// The most characters a multi-line box takes: text typed or pasted beyond it is left out where it was
// inserted, as a text box with a maximum length does; 0 takes any length.
void TekstLimit(QPlainTextEdit* edit, int znaki);

// The one switch of a window's inputs by the user's rights: with edycja false every input of the window
// (FormControls) is locked: text inputs read-only (their text can still be selected and copied), selectors
// and check boxes locked (ControlEnable off); lists and buttons are left. With edycja true exactly what this
// switch locked is unlocked; an input locked for another reason stays locked.
void FormEdycjaUstaw(QWidget* form, bool edycja);
