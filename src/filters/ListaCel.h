#pragma once

class QWidget;

// The window the list tools work on: the first visible document list ("daj..."), else the active window;
// when that is no list window (the modeless find dialog holds the focus), the list window active inside
// the main window. nullptr when there is none.
QWidget* ListaCel();
