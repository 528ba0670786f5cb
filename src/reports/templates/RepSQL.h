#pragma once

#include "RepStan.h"
#include "ReportRows.h"

#include "jet/dao/Database.h"

// The queries of the report templates, in the Jet dialect, with every value bound.

// The query of a template key, the filter text set for the list and report templates (kept as given for the
// others). An empty text for a key no case names; a message instead of a query when the print cannot be made
// (no current row in the calling list, no list query, "Wskazane wiersze" with nothing marked). The parameters
// are read as the grid was last read back; a "WHERE" operator left empty becomes "=".
RepZapytanie RepSQL(RepStan& stan, const QString& klucz, QString& filtr);

// The form name of the list window whose shown query a template prints ("karSWPRA", "karKVKAR"), or an
// empty text for a template that makes its own query.
QString RepListaOkno(const QString& klucz);

// " And kvkar.indkvi in (?, ?) " with the ids appended to params, or an empty text for no id.
QString RepWybraneWiersze(const QList<qint32>& wybrane, QList<jet::Value>& params);

// "kvkar.indrkv NOT IN (?, ?)" for the registers the current user may not see (as the item list leaves
// them out of all registers), their keys appended to params; an empty text when he may see every register
// or no database is open. Failures pass to the caller.
QString RepWykluczoneRejestry(QList<jet::Value>& params);

// The item-list query: the items of employees, of the warehouse and of the bin, each part ending with the
// placeholder "warwhere" and one blank, where a condition " And ..." goes.
QString PrzedmiotySQL();

// The rows of a report query, read without writing anything; a tree card's rows come in the order of the
// owner's tree, with Strord the position (from 1) and Strpoz the depth.
report::ReportRows RepDane(jet::Database& db, const RepZapytanie& zapytanie);
