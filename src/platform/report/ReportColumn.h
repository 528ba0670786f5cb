#pragma once

#include <QString>

namespace report {

// A column a report prints: its heading and the field it shows; an empty field is the record number.
struct ReportColumn
{
    QString caption;
    QString field;
};

} // namespace report
