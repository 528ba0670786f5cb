#pragma once
#include "ReportColumn.h"
#include "ReportRows.h"
#include "ReportSection.h"

#include <QDate>
#include <QHash>
#include <deque>
#include <functional>

namespace report {

class Report;

// Raised for each printed instance of a section before it is laid out; the handler may set texts and
// pictures of the section's objects and read the current values of its field objects.
using FormatHandler = std::function<void(Report&)>;

enum class PaperOrientation { Portrait = 1, Landscape = 2 };

// A layout of named sections and objects bound to rows held in memory. Objects and sections are found by name
// ignoring case; a missing name raises error 3265.
class Report
{
public:
    Report() = default;

    QString title;
    QString ReportComments;
    PaperOrientation paperOrientation = PaperOrientation::Portrait;
    QSizeF paperSize{11906, 16838}; // portrait A4 in twips
    int LeftMargin = 1134;
    int RightMargin = 1134;
    int TopMargin = 850;
    int BottomMargin = 850;
    QDate printDate = QDate::currentDate();
    // The columns the report prints, in their order, for the data exports; empty when it has no columns.
    QList<ReportColumn> columns;

    // Sections stay where they are while more are added, so a reference to one stays valid.
    ReportSection& addSection(const QString& name, SectionKind kind, int height,
                              const QString& groupField = {});
    std::deque<ReportSection>& Sections() { return m_sections; }
    const std::deque<ReportSection>& Sections() const { return m_sections; }
    ReportSection& section(const QString& name);
    ReportObject& object(const QString& name); // in any section
    bool hasObject(const QString& name) const;

    void SetText(const QString& objectName, const QString& text);
    void Suppress(const QString& name, bool suppress); // an object or a section
    void setPicture(const QString& objectName, const QImage& picture);

    // The paper as it is printed, in twips: portrait or landscape.
    QSizeF pageSize() const;

    void SetDataSource(ReportRows rows) { m_rows = std::move(rows); }
    const ReportRows& rows() const { return m_rows; }

    void setFormatHandler(const QString& sectionName, FormatHandler handler);
    FormatHandler formatHandler(const QString& sectionName) const;

    // While formatting: the current row and the value of a field object of that row.
    qsizetype currentRow() const { return m_currentRow; }
    void setCurrentRow(qsizetype row) { m_currentRow = row; }
    jet::Value fieldValue(const QString& fieldObjectName);

private:
    std::deque<ReportSection> m_sections;
    ReportRows m_rows;
    QHash<QString, FormatHandler> m_handlers;
    qsizetype m_currentRow = -1;
};

} // namespace report
