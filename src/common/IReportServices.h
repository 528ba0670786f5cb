#pragma once

#include <QString>
#include <QVariantList>

class QWidget;

// What the application shell needs of the reports subsystem besides its windows (which open through
// FormFactory: "rapParMargin", "rapParStyl"): the entry that opens the print window. The reports
// subsystem installs its implementation with ReportServicesSet; until then a neutral one does nothing.
class IReportServices
{
public:
    virtual ~IReportServices() = default;

    // Opens the print window for the owner with the template-set codes of the document and report
    // groups, the caption (also the name its choices are remembered under) and up to eight report
    // arguments (an argument left out is absent from the list); flag False shows the window modeless.
    // Reports its own errors under "ReportPrint".
    virtual void ReportPrint(QWidget* owner, const QString& MasSzabDok, const QString& MasSzabRap,
                             const QString& caption, const QVariantList& ParRap, bool flag) = 0;
};

IReportServices& ReportServices();
void ReportServicesSet(IReportServices* services);
