#pragma once

#include <QtGlobal>

// Whether the logged-in user may create (indrkv 0), change or delete (indrkv of the register) registers:
// his rights level must allow the register commands, and UprCheck must let him edit (in general for a new
// register, that register otherwise). When he may not, he is told so and the answer is false.
bool RejestrEdycjaDozwolona(qint32 indrkv);
