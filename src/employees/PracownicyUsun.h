#pragma once

#include <QString>
#include <optional>

// Deletes an employee and moves to the warehouse (employee 0) the items of every employee that no longer
// exists, his among them, in one transaction of the connection's workspace: both happen or neither.
// When an item to be moved lies in a register the user may not edit, or was saved by another user while
// this one may change only his own records, nothing changes and the answer is the refusal to tell.
// Failures pass to the caller.
std::optional<QString> PracownicyUsun(qint32 indpra);

// The refusal for items in a register the user may not edit.
QString PracownicyUsunOdmowaTekst(const QString& rejestr);

// The refusal for items saved by another user.
QString PracownicyUsunWlasneTekst();
