#pragma once
#include "Currency.h"
#include "jet/sql/Value.h"

namespace report {

// Polish texts of values as reports print them: numbers with a space between thousands and a decimal comma,
// dates as dd.MM.yyyy, Yes/No as "Tak"/"Nie", Null as nothing.
// decimals < 0: as many as the number needs, at most four.
QString formatNumber(double v, int decimals = -1);
// An amount alike, exact: decimals < 0 as many as it has, otherwise rounded half up (half a grosz up).
QString formatAmount(const Currency& v, int decimals = -1);
QString formatDate(const QDate& d);
QString formatValue(const jet::Value& v, int decimals = -1);

} // namespace report
