#pragma once

#include "JetPageFile.h"

#include <QString>

#include <vector>

namespace jet::detail {

// The order of one field of an index's records: its collation and direction, as the index declares them.
struct FieldOrder
{
    enum Collation { Binary, NoCase, RTrim, Polish };
    Collation collation = Binary;
    bool descending = false;
};

// The collation SQLite names so (BINARY, NOCASE, RTRIM, the layer's JETPL); false for any other.
bool collationNamed(const QString& name, FieldOrder::Collation& out);

// Compares two records as SQLite orders an index's entries: field by field (NULL before numbers, numbers
// by value, then text by the field's collation, then blobs by their bytes), each field by its order (those
// past order ascending and binary), the records equal where the shorter ends. Text is UTF-8.
int compareRecords(const std::vector<PageValue>& a, const std::vector<PageValue>& b,
                   const std::vector<FieldOrder>& order);

} // namespace jet::detail
