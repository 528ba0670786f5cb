#pragma once

class QKeyEvent;
class QMouseEvent;

// Key codes and shift states as the program's key handlers test them: letters and digits by their
// upper-case character code, 8 backspace, 9 tab, 13 enter, 27 escape, 32 space, 33-40 page, end, home and
// arrows (37 left, 38 up, 39 right, 40 down), 45 insert, 46 delete, 112-123 F1-F12; 0 for other keys.
// The shift state adds 1 for Shift, 2 for Ctrl, 4 for Alt.
int VbKeyCode(const QKeyEvent* event);
int VbShift(const QKeyEvent* event);
int VbShift(const QMouseEvent* event);

// Mouse buttons: 1 left, 2 right, 4 middle.
int VbButton(const QMouseEvent* event);
