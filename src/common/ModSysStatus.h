#pragma once

#include <QString>

class QWidget;

// The main window's status bar and the one-line input dialog. None of them traps failures: without a
// main window StatusText and StatusFiltr raise DzError 91 to the caller.

// Panel 1 of the status bar shows text (replacing what it showed).
void StatusText(const QString& text);

// Shows the filter of the calling list window: with a description "Filtr: " + description in panel 1 and
// the filter indicator (panel 4) enabled, the window's drawing held meanwhile; with none panel 1 emptied
// and the indicator greyed. Then the sums command is brought in line with the active window (SumaStan).
// condition is not used.
void StatusFiltr(const QString& condition, const QString& description, QWidget* window);

// Asks for one line of text in frmInput: caption, prompt and default text as given, its top-left corner
// at left and top (twips on the screen). The text typed when closed with OK, else "". Each call uses a
// fresh dialog.
QString InputText(const QString& prompt, const QString& caption, const QString& defaultText, int left,
                  int top);
