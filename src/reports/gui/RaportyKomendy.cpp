/*
 * Registers the report print service and the two report menu commands with the main window's menu.
 */
#include "RaportyKomendy.h"

#include "IReportServices.h"
#include "RaportyOkna.h"
#include "mdiMenu.h"
#include "rapPrint.h"

namespace {

class RaportySerwis final : public IReportServices
{
public:
    // Forwards the owner, both templates, the caption and the parameters to the free ReportPrint.
    void ReportPrint(QWidget* owner, const QString& MasSzabDok, const QString& MasSzabRap,
                     const QString& caption, const QVariantList& ParRap, bool) override
    {
        ::ReportPrint(owner, MasSzabDok, MasSzabRap, caption, ParRap);
    }
};

} // namespace

void RaportyKomendyInstaluj()
{
    // Static, so the pointer handed to ReportServicesSet stays valid for the whole program.
    static RaportySerwis serwis;
    ReportServicesSet(&serwis);
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaUstawStyl"), [](mdiMenu& m) { StylRaportowPokaz(&m); });
    mdiMenu::CommandHandlerSet(QStringLiteral("mnuBazaUstawMarg"), [](mdiMenu& m) { MarginesyPokaz(&m); });
}
