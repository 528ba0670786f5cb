#pragma once

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

namespace report {
class Report;
}

// Report margins per printer and template paper, kept in the user's settings ("Drukarki"). Millimetres are
// whole; a millimetre is 56.7 twips.
inline constexpr double TwipsNaMm = 56.7;

struct RapMarginesy
{
    bool standard = true; // keep the layout's margins
    int gorny = 0;
    int dolny = 0;
    int lewy = 0;
};

// The margins the settings hold for a printer and paper code, with the store's defaults.
RapMarginesy RapMarginesyOdczyt(const QString& drukarka, const QString& papier);

// The margins the margins window offers as standard: the store's defaults.
RapMarginesy RapMarginesyStandard();

// The template paper codes the margins window edits, with their captions.
struct RapPapier
{
    QString kod;
    QString opis;
};
const QList<RapPapier>& RapPapiery();

// Whether a paper code prints landscape ("A4<->").
bool RapPapierPoziomy(const QString& papier);

// The printed width of the layouts made for a paper code, in twips.
int RapSzablonSzerokosc(const QString& papier);

// The right margin, to the nearest millimetre, that follows from the paper width, the template width and the
// left margin; never negative.
int RapMarginesPrawyMm(double papierTwips, int szablonTwips, int lewyMm);

// The largest left margin in whole millimetres that keeps the template on the paper.
int RapMarginesLewyMaxMm(double papierTwips, int szablonTwips);

// The printed width of a layout: its page less its own margins.
int RapSzerokoscUkladu(const report::Report& raport);

// Applies the stored margins to a report whose layout is szerokosc twips wide: left, top and bottom as
// stored, the right margin the rest of the paper beside the layout. The left margin is cut so that the
// layout stays on the paper. Nothing changes while the settings say "Standard".
void RapMarginesyUstaw(report::Report& raport, const RapMarginesy& m, int szerokosc);

// The application's current printer: its device name ("" when the system has none), the one of the program's
// printer object (ReportPrinter). The margins window and the print window make another printer current;
// reports read their margins for it and print on it.
QString DrukarkaBiezaca();
void DrukarkaBiezacaUstaw(const QString& nazwa);

// An installed printer as the margins window shows it: its device name, its portrait page and the edges it
// cannot print on, in twips.
struct RapDrukarka
{
    QString nazwa;
    QSizeF strona;
    QMarginsF niedrukowalne;
};

// The installed printers (a printer whose settings cannot be read is left out). Tests put a list of their
// own.
QList<RapDrukarka> RapDrukarki();
void RapDrukarkiUstaw(std::function<QList<RapDrukarka>()> zrodlo);
