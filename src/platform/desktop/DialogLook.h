#pragma once

class QWidget;

// How a dialog is sized: Fixed keeps the size its form asks for (at least the size it was designed with)
// and takes away the minimise and maximise buttons; Free leaves size and buttons to the form.
enum class DialogSize { Fixed, Free };

// The look every dialog of the program shares. Call it once the form is set up (a later call changes the
// size rule). Each time the dialog is shown it is centred on its owner's window (on the screen when it has
// no owner), unless its caller moved it to a place of its own before showing it, and kept within the
// screen; it is always wide enough for its whole title (up to the screen's width), also when the title
// changes while it is shown. Tab enters each group of radio buttons at its chosen option.
void DialogLookSet(QWidget* dialog, DialogSize size = DialogSize::Fixed);

// Gives a window shown as a dialog the Free look, unless it has a look already.
void DialogLookDefault(QWidget* dialog);

// The window a dialog is centred on: its parent's window, else the active window, else nullptr.
QWidget* DialogOwner(const QWidget* dialog);

// The width a window needs to show its whole title in its title bar.
int DialogTitleWidth(const QWidget* dialog);
