#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The keyboard order of a shown window against what the user sees.

// The fields of the window a user can reach, in the order they stand on screen: top to bottom, left to right
// within a row, a frame or a tab's page read whole where it stands. A field is a visible, enabled input (or
// any widget that takes the focus by Tab): the inner parts of a selector, number box or list are not fields
// of their own, a composite control counts as the widget its focus goes to, a group of exclusive radio
// buttons is one field (Tab stops in it once), and a tool button or a read-only text that takes no focus is
// left to the mouse.
QList<QWidget*> PolaNaEkranie(QWidget* okno);

// The widgets the focus stands on after each of `ile` presses of Tab (Shift+Tab when `wstecz`), sent as key
// events to the widget that has the focus, starting from `start`; a radio button of a group stands for its
// group, as in PolaNaEkranie, when it is the group's chosen option (or none is chosen): Tab entering a group
// on an unchosen option gives that button itself.
QList<QWidget*> LancuchTab(QWidget* start, int ile, bool wstecz);

// Empty when Tab and Shift+Tab go round the window's fields in their on-screen order, each once; otherwise
// what differs, the fields named. The window is shown and activated first.
QString KolejnoscTabRozbieznosc(QWidget* okno);

// The same on every page of the window's tab controls, each page shown in turn ("" when all agree); the
// first page is shown again at the end.
QString KolejnoscTabNaZakladkach(QWidget* okno);

// Empty when Tab, entering each shown group of options (exclusive radio buttons) from the field before it, and
// Shift+Tab, from the field after it, land on its chosen option, whichever option of it is chosen (each chosen
// in turn, the choice put back at the end); otherwise the stops that differ, named. On every page of the
// window's tab controls.
QString OpcjeTabRozbieznosc(QWidget* okno);

// A widget's name for a message: its object name, else its class within its parent's name.
QString NazwaPola(const QWidget* w);
