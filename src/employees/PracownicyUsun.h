#pragma once

#include <QString>
#include <optional>

// Deletes an employee and moves to the warehouse (employee 0) the items of every employee that no longer
// exists, his among them, in one transaction of the connection's workspace: both happen or neither.
// When items to be moved lie in a register the user may not edit, nothing changes and the answer is that
// register's name. Failures pass to the caller.
std::optional<QString> PracownicyUsun(qint32 indpra);

// The refusal told when PracownicyUsun names a register.
QString PracownicyUsunOdmowaTekst(const QString& rejestr);
