/*
 * Connects the paper and margin settings with report layouts. Margins stored per printer and paper
 * are read in millimetres and applied to a Report in twips. The template width is kept, and
 * whatever the page has left goes into the right margin. The current printer is either the
 * program's printer object or a remembered name the system does not list. The printer list comes
 * from the system, or from a source installed with RapDrukarkiUstaw.
 */
#include "RapMarginesy.h"

#include "ModSysRegKeys.h"
#include "Report.h"
#include "ReportPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <optional>

namespace {
// Holds a value only for names the system does not know; while it is unset, the program's printer
// object is current.
std::optional<QString> drukarkaBiezaca;
}

RapMarginesy RapMarginesyOdczyt(const QString& drukarka, const QString& papier)
{
    qint16 standard = RegPrintStandardDomyslny, gorny = RegPrintGornyDomyslny, dolny = RegPrintDolnyDomyslny,
           lewy = RegPrintLewyDomyslny;
    // The defaults go in by reference and stay when the store holds nothing for this printer and
    // paper; any stored standard other than 0 counts as standard margins.
    RegPrintKeyRead(drukarka, papier, standard, gorny, dolny, lewy);
    return {standard != 0, gorny, dolny, lewy};
}

RapMarginesy RapMarginesyStandard()
{
    // What the store gives for a printer and paper it holds nothing for; the layouts' own margins agree.
    return {true, RegPrintGornyDomyslny, RegPrintDolnyDomyslny, RegPrintLewyDomyslny};
}

const QList<RapPapier>& RapPapiery()
{
    static const QList<RapPapier> p = {
        {QStringLiteral("A4"), QStringLiteral("185 mm - papier A4")},
        {QStringLiteral("A4<->"), QStringLiteral("A4 poziomo")},
        {QStringLiteral("15"), QStringLiteral("305 mm - papier 15'")},
    };
    return p;
}

bool RapPapierPoziomy(const QString& papier)
{
    // Only the landscape code carries the marker <->.
    return papier.contains(QLatin1String("<->"));
}

int RapSzablonSzerokosc(const QString& papier)
{
    // Paper code 15 has a fixed template width; the A4 codes take theirs from a default report in
    // the matching orientation.
    if (papier == QLatin1String("15"))
        return 18144;
    // The layouts fill the page between the report's own margins.
    report::Report r;
    r.paperOrientation =
        RapPapierPoziomy(papier) ? report::PaperOrientation::Landscape : report::PaperOrientation::Portrait;
    return int(r.pageSize().width()) - r.LeftMargin - r.RightMargin;
}

int RapMarginesPrawyMm(double papierTwips, int szablonTwips, int lewyMm)
{
    // As printing places it: the left margin in whole twips, the rest beside the template.
    return qMax(0, qRound((papierTwips - szablonTwips - qRound(lewyMm * TwipsNaMm)) / TwipsNaMm));
}

int RapMarginesLewyMaxMm(double papierTwips, int szablonTwips)
{
    // Floors rather than rounds, so the largest left margin offered never pushes the template past
    // the paper's edge.
    return qMax(0, int(std::floor((papierTwips - szablonTwips) / TwipsNaMm)));
}

int RapSzerokoscUkladu(const report::Report& raport)
{
    return qMax(0, int(raport.pageSize().width()) - raport.LeftMargin - raport.RightMargin);
}

void RapMarginesyUstaw(report::Report& raport, const RapMarginesy& m, int szerokosc)
{
    if (m.standard)
        return;
    // Standard margins return early, leaving the report's own margins as built.
    const int papier = int(raport.pageSize().width());
    szerokosc = qMin(szerokosc, papier);
    // The width is first cut to the paper, so the bound below is never negative. Example: a page
    // 12000 twips wide with a 10000-twip layout allows at most 2000 on the left; a larger stored
    // margin is cut to 2000, the right margin becomes 0, and left, layout and right always add up
    // to the page.
    const int lewy = qBound(0, qRound(m.lewy * TwipsNaMm), papier - szerokosc);
    raport.LeftMargin = lewy;
    raport.RightMargin = papier - szerokosc - lewy;
    raport.TopMargin = qMax(0, qRound(m.gorny * TwipsNaMm));
    raport.BottomMargin = qMax(0, qRound(m.dolny * TwipsNaMm));
}

QString DrukarkaBiezaca()
{
    // A remembered name wins, even an empty one; otherwise the name is read from the printer
    // object.
    return drukarkaBiezaca ? *drukarkaBiezaca : ReportPrinter().printerName();
}

void DrukarkaBiezacaUstaw(const QString& nazwa)
{
    // An installed printer becomes the program's printer object; a name the system does not know (a
    // printer of a test's own list) is only remembered.
    if (!nazwa.isEmpty() && !QPrinterInfo::printerInfo(nazwa).isNull()) {
        // Clearing the remembered name makes DrukarkaBiezaca read back from the printer object
        // just set.
        ReportPrinter().setPrinterName(nazwa);
        drukarkaBiezaca.reset();
    } else {
        drukarkaBiezaca = nazwa;
    }
}

namespace {

std::function<QList<RapDrukarka>()> drukarkiZrodlo;

double naTwipy(QPageLayout::Unit u)
{
    switch (u) {
    case QPageLayout::Millimeter:
        return TwipsNaMm;
    case QPageLayout::Inch:
        return 1440;
    default:
        return 20; // points and the units close to them
    }
}

QList<RapDrukarka> drukarkiSystemu()
{
    QList<RapDrukarka> lista;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        if (info.isNull() || info.printerName().isEmpty())
            continue;
        const QPrinter drukarka(info, QPrinter::HighResolution);
        const QPageLayout uklad = drukarka.pageLayout();
        // The full page in points times 20 gives twips; a printer reporting no page size is left
        // out of the list.
        QSizeF strona = uklad.fullRect(QPageLayout::Point).size() * 20;
        if (strona.isEmpty())
            continue;
        QMarginsF min = uklad.minimumMargins() * naTwipy(uklad.units());
        // Pages are listed upright: a landscape size is swapped and the margins turned with it,
        // old top becoming left, left becoming top, bottom becoming right and right becoming
        // bottom.
        if (strona.width() > strona.height()) {
            strona.transpose();
            min = QMarginsF(min.top(), min.left(), min.bottom(), min.right());
        }
        lista << RapDrukarka{info.printerName(), strona, min};
    }
    return lista;
}

} // namespace

QList<RapDrukarka> RapDrukarki()
{
    // An installed source replaces the system query entirely; installing an empty function brings
    // the system list back.
    return drukarkiZrodlo ? drukarkiZrodlo() : drukarkiSystemu();
}

void RapDrukarkiUstaw(std::function<QList<RapDrukarka>()> zrodlo)
{
    drukarkiZrodlo = std::move(zrodlo);
}
