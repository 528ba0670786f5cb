#pragma once

#include "jet/dao/Database.h"

#include <QString>
#include <QVariant>

// Helpers around reading and writing a recordset of the working database.

// Before Update: checks the current (added or edited) record against the definition of the table (name
// in any case) in the database's TableDefs, field by field in the recordset's order. A required field
// holding Null or nothing shows "Wymagane jest wprowadzenie danych do pola [NAME]. Wprowadź dane i spróbuj
// ponownie.", a field that allows no zero-length text holding "" shows "Pole [NAME] nie może być puste.
// Wprowadź dane i spróbuj ponownie." (NAME: the field's validation text, else its name, in capitals) and
// gives False; only the first failing field is named. The AutoNumber key of a new record is filled in by
// the database and never counts as missing. A failure (no such table, a field the table lacks, a closed
// recordset) is reported under "RstCheck" and gives False.
bool RstCheck(const jet::Database& database, const jet::Recordset& recordset, const QString& table);

// The same check without a message box: the message RstCheck would show, empty when the record passes.
// A failure is raised to the caller.
QString RstCheckMessage(const jet::Database& database, const jet::Recordset& recordset, const QString& table);

// A field's value for a text box or selector: Null gives the empty value (an invalid QVariant); Text and
// Char fields their text; Yes/No fields 1 or 0; other fields their text in the user's locale (dates in the
// short date format, with the time when there is one; numbers with the locale's decimal separator and no
// thousands separator). A failure is reported under "RstToText(table.field)" and gives the empty value.
QVariant RstToText(const jet::Field& field);

// Null for an empty text (the empty value and an invalid QVariant count as empty text); anything else
// unchanged (a text of blanks stays, a number is never compared with the empty text).
jet::Value EmptyToNull(const jet::Value& value);
jet::Value EmptyToNull(const QVariant& value);
jet::Value EmptyToNull(const QString& value);

// Before the current row is deleted: the field's value in the next row, or in the previous row when the
// current row is the last; the recordset is moved back to the current row. With no neighbour the empty
// value comes back (the recordset then stands before its first row). Errors are passed over.
jet::Value RstNeighbourValue(const jet::Recordset& recordset, const QString& fieldName);
