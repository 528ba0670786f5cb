#pragma once

#include <QtGlobal>

// Deletes an employee and moves to the warehouse (employee 0) the items of every employee that no longer
// exists, his among them, in one transaction of the connection's workspace: both happen or neither.
// Failures pass to the caller.
void PracownicyUsun(qint32 indpra);
