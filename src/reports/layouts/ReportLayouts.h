#pragma once
#include "Report.h"

#include <QImage>
#include <memory>

namespace report {

// A layout of the program: a report whose Section2 handler shows Logo in picLogo when Logo is not empty.
// Copies share one Logo.
class LayoutReport : public Report
{
public:
    std::shared_ptr<QImage> Logo = std::make_shared<QImage>();

    // The title the report prints at its top, the layout's own title when it prints none. Exports and
    // printed documents are named by it.
    QString printedTitle() const;
};

// The layout of the given name (rapSWPRA1 ... rapRPSTA1, ignoring case); an unknown name raises 3265.
LayoutReport reportLayout(const QString& layoutName);

// The layout with the given columns in place of its own (names as layoutColumns takes them; none keeps its
// own). Landscape when asked, and with the layout's own columns also when the layout is a landscape one.
LayoutReport reportLayout(const QString& layoutName, const QStringList& columns, bool landscape);

// The names of all twenty layouts.
QStringList reportLayoutNames();

} // namespace report
