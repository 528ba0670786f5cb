#pragma once

#include <QString>
#include <QStringList>

namespace jet {

// An index of a table. Text fields are indexed with the Polish case-insensitive order, so a unique
// index refuses "ŁÓDŹ" beside "łódź" (error 3022).
struct IndexDef
{
    QString Name;
    QStringList Fields; // field names in key order; a leading '-' sorts that field descending
    bool Primary = false;
    bool Unique = false; // a primary index is always unique
};

} // namespace jet
