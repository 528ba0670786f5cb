/*
 * Translates Qt key and mouse events into the key codes, shift states and button numbers that the
 * program's handlers test. Letters, digits and function keys map by ranges, and the other keys map
 * through a switch.
 */
#include "VbKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

int shiftOf(Qt::KeyboardModifiers m)
{
    // Each modifier sets its own bit, so Ctrl+Shift gives 3 and Shift+Alt gives 5.
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::ControlModifier)
        s |= 2;
    if (m & Qt::AltModifier)
        s |= 4;
    return s;
}

} // namespace

int VbKeyCode(const QKeyEvent* event)
{
    const int k = event->key();
    // Qt's values for A-Z and 0-9 equal their upper-case character codes and pass through
    // unchanged: the A key gives 65 with or without Shift.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k;
    // F1 maps to 112 and F12 to 123.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab and reports the same code as Tab; only the shift state tells
    // the two apart.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    // Return and the keypad Enter share code 13.
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    // Any key outside the list, punctuation included, gives 0.
    default:
        return 0;
    }
}

int VbShift(const QKeyEvent* event)
{
    return shiftOf(event->modifiers());
}

int VbShift(const QMouseEvent* event)
{
    return shiftOf(event->modifiers());
}

int VbButton(const QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    // Any other button, or an event with no button, gives 0.
    default:
        return 0;
    }
}
