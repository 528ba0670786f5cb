#pragma once

#include "RepParam.h"

// What the parameters add to a report query: a condition of bound values ('?' markers, their values in
// params, no leading "And"), an ORDER BY clause of column numbers and the readable description of the
// condition.
struct RepWarunek
{
    QString where;
    QList<jet::Value> params;
    QString order;
    QString opis;
};

// Builds the condition from the "WHERE" parameters that have a value, the ORDER BY from "ORDER" (a list of
// column numbers the parameter's list offers) and "SORT" ("DESC" sorts the chosen, first column descending).
// An empty operator becomes "=". Any error gives no condition and the description "błąd parametru: " with the
// label of the parameter being handled.
RepWarunek RepParamWhere(RepParams& params);
