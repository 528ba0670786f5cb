#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The keyboard order of a shown window against what the user sees.

// The fields of the window a user can reach, in the order they stand on screen: top to bottom, left to right
// within a row. A field is a visible, enabled input (or any widget that takes the focus by Tab): the inner
// parts of a selector, number box or list are not fields of their own, a composite control counts as the
// widget its focus goes to, and a tool button that takes no focus is left to the mouse.
QList<QWidget*> PolaNaEkranie(QWidget* okno);

// The widgets the focus stands on after each of `ile` presses of Tab (Shift+Tab when `wstecz`), sent as key
// events to the widget that has the focus, starting from `start`.
QList<QWidget*> LancuchTab(QWidget* start, int ile, bool wstecz);

// Empty when Tab and Shift+Tab go round the window's fields in their on-screen order, each once; otherwise
// what differs, the fields named. The window is shown and activated first.
QString KolejnoscTabRozbieznosc(QWidget* okno);

// A widget's name for a message: its object name, else its class within its parent's name.
QString NazwaPola(const QWidget* w);
