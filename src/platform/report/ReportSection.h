#pragma once
#include "ReportObject.h"

#include <QList>

namespace report {

// Where a section prints: the report header once before everything, the page header at the top of every
// page, group headers and footers around each run of rows with one group value, the detail once per row, the
// report footer after the last row, the page footer at the bottom of every page.
enum class SectionKind {
    ReportHeader,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    ReportFooter,
    PageFooter
};

struct ReportSection
{
    QString name;
    SectionKind kind = SectionKind::Detail;
    int height = 0; // twips
    bool suppress = false;
    QString groupField; // group headers and footers: the field whose change starts a new group
    QList<ReportObject> objects;
};

} // namespace report
