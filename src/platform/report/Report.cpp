/*
 * Holds a report's layout and data and finds its sections and objects by name, ignoring letter
 * case and taking the first match in section order. A missing name ends in notFound, which throws.
 * Format handlers are kept under the lowercased section name, and fieldValue reads the rows at the
 * row last set with setCurrentRow.
 */
#include "Report.h"

#include "DzError.h"
#include "jet/sql/JetErrorNumbers.h"

namespace report {

namespace {
// Marked noreturn so that section() and object() can end after calling it without returning a
// value.
[[noreturn]] void notFound(const QString& name)
{
    throw DzError(jet::ErrItemNotFound, QStringLiteral("Nie znaleziono elementu raportu \"%1\".").arg(name),
                  QStringLiteral("Raport"));
}
} // namespace

ReportSection& Report::addSection(const QString& name, SectionKind kind, int height,
                                  const QString& groupField)
{
    ReportSection s;
    s.name = name;
    s.kind = kind;
    s.height = height;
    s.groupField = groupField;
    // Adding at the back of a deque leaves earlier elements in place, so references returned
    // before stay valid.
    m_sections.push_back(s);
    return m_sections.back();
}

ReportSection& Report::section(const QString& name)
{
    for (ReportSection& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    notFound(name);
}

ReportObject& Report::object(const QString& name)
{
    for (ReportSection& s : m_sections)
        for (ReportObject& o : s.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return o;
    notFound(name);
}

bool Report::hasObject(const QString& name) const
{
    for (const ReportSection& s : m_sections)
        for (const ReportObject& o : s.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void Report::SetText(const QString& objectName, const QString& text)
{
    object(objectName).text = text;
}

void Report::Suppress(const QString& name, bool suppress)
{
    // Sections are searched first, so when a section and an object share a name only the section
    // is changed.
    for (ReportSection& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
            s.suppress = suppress;
            return;
        }
    object(name).suppress = suppress;
}

void Report::setPicture(const QString& objectName, const QImage& picture)
{
    object(objectName).picture = picture;
}

QSizeF Report::pageSize() const
{
    // The paper is first put upright, with the narrower side as width, whichever way it was
    // stored; landscape then swaps the sides. Stored 16838 x 11906 gives 11906 x 16838 in portrait
    // and 16838 x 11906 in landscape.
    const QSizeF p = paperSize.width() <= paperSize.height() ? paperSize : paperSize.transposed();
    return paperOrientation == PaperOrientation::Landscape ? p.transposed() : p;
}

void Report::setFormatHandler(const QString& sectionName, FormatHandler handler)
{
    m_handlers.insert(sectionName.toLower(), std::move(handler));
}

FormatHandler Report::formatHandler(const QString& sectionName) const
{
    // With no handler for the section this returns an empty function, which callers test before
    // calling.
    return m_handlers.value(sectionName.toLower());
}

jet::Value Report::fieldValue(const QString& fieldObjectName)
{
    const ReportObject& o = object(fieldObjectName);
    return m_rows.value(m_currentRow, o.fieldName);
}

} // namespace report
