#pragma once

#include <QString>

class VorCombo;

// Narrows a register selector to the registers the current user may see: cuts the WHERE clause out of its
// SQL text, reads the user's exclusion list ("WYK" + user id + table) from the open database and, when
// it names registers, puts "WHERE <pole> NOT IN (...)" before the ORDER BY clause; then reloads the
// selector. Entries of the list that are not register keys are reported and left out; the others still
// exclude their registers. Other failures pass to the caller.
void ComboWykluczenia(VorCombo& combo, const QString& tabela, const QString& pole);
