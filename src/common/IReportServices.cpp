/*
 * Holds the installed reports implementation and hands out a static neutral object whose
 * ReportPrint ignores its arguments whenever none is installed.
 */
#include "IReportServices.h"

namespace {

class NeutralReportServices final : public IReportServices
{
public:
    void ReportPrint(QWidget*, const QString&, const QString&, const QString&, const QVariantList&,
                     bool) override
    {
    }
};

NeutralReportServices g_neutral;
IReportServices* g_services = nullptr;

} // namespace

IReportServices& ReportServices()
{
    return g_services ? *g_services : g_neutral;
}

void ReportServicesSet(IReportServices* services)
{
    g_services = services;
}
