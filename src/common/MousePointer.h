#pragma once

// The program's mouse pointer: one value for the whole program, not a stack. Busy shows the hourglass
// however often it is called; Default returns to the normal pointer at once, whatever was set before,
// so that no pointer can stay stuck after an error.
void MousePointerBusy();
void MousePointerDefault();
bool MousePointerIsBusy();
