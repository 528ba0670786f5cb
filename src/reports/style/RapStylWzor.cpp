/*
 * Builds the style editor's sample report in code and lays it out with the same style routine real
 * reports use, so a style can be previewed without a stored layout. Object names follow the
 * prefixes RapSpecDlaNazwy and RapStylUstaw look for (boxNaglowek, picLogo, nag, tyt, kol, txt,
 * num, sum and the rest), which is how each element reaches its font and line setting.
 */
#include "RapStylWzor.h"

#include "RapUstaw.h"
#include "ReportLayouter.h"

using report::ReportObject;
using report::SectionKind;

namespace {

// Horizontal positions below are measured against this width, so changing it moves the
// right-aligned identifier, the full-width lines and the sum column.
constexpr int Szerokosc = 7000; // the printed width of the sample, twips

ReportObject tekst(const char* nazwa, int left, int top, int width, const QString& t, double punkty = 8,
                   bool pogrubiony = false, Qt::Alignment wyrownanie = Qt::AlignLeft)
{
    ReportObject o = ReportObject::makeText(QString::fromLatin1(nazwa), left, top, width, 260, t);
    o.font.pointSize = punkty;
    o.font.bold = pogrubiony;
    o.alignment = wyrownanie;
    return o;
}

report::LayoutReport wzor()
{
    report::LayoutReport r;
    // 7000 plus two 300-twip side margins gives 7600, so the printed width is exactly Szerokosc.
    r.paperSize = QSizeF(Szerokosc + 600, 9400);
    r.LeftMargin = r.RightMargin = r.TopMargin = r.BottomMargin = 300;

    report::ReportSection& naglowek =
        r.addSection(QStringLiteral("Section2"), SectionKind::ReportHeader, 1150);
    // boxNaglowek and picLogo are the names RapStylUstaw looks up to frame, place and fill the
    // logo.
    naglowek.objects << ReportObject::makeBox(QStringLiteral("boxNaglowek"), 0, 0, Szerokosc, 1040)
                     << ReportObject::makePicture(QStringLiteral("picLogo"), 120, 90, 1400, 860)
                     << tekst("nagRap1", 1700, 120, 5000, QStringLiteral("Nazwa firmy..."), 11, true)
                     << tekst("nagRap2", 1700, 430, 5000, QStringLiteral("Adres firmy..."))
                     << tekst("nagRap3", 1700, 700, 5000, QStringLiteral("Telefony..."));

    report::ReportSection& tytul = r.addSection(QStringLiteral("Section1"), SectionKind::ReportHeader, 1250);
    tytul.objects << tekst("rapIdent", Szerokosc - 2000, 0, 2000, QStringLiteral("QA-57"), 7, true,
                           Qt::AlignRight)
                  << tekst("tytTytul", 0, 250, Szerokosc, QStringLiteral("Tytuł raportu"), 13, true,
                           Qt::AlignHCenter)
                  << tekst("ptyRejestr", 0, 600, Szerokosc, QStringLiteral("Podtytuł raportu"), 9, false,
                           Qt::AlignHCenter)
                  << tekst("rapFiltr", 0, 900, Szerokosc, QStringLiteral("Filtr - warunek wyboru"), 8, false,
                           Qt::AlignHCenter);
    // The last object added is rapFiltr, shown in italics.
    tytul.objects.last().font.italic = true;

    // x positions of the vertical rules, the outer ones at both table edges.
    const int kolumny[] = {0, 3000, 5000, Szerokosc};
    report::ReportSection& kol = r.addSection(QStringLiteral("Section4"), SectionKind::ReportHeader, 360);
    kol.objects << ReportObject::makeLine(QStringLiteral("linKolumny1"), 0, 0, Szerokosc, 0)
                << tekst("kolTekst", 60, 50, 2880, QStringLiteral("Nagł."), 8, true)
                << tekst("kolData", 3060, 50, 1880, QStringLiteral("Nagł.kol."), 8, true)
                << tekst("kolLiczba", 5060, 50, 1880, QStringLiteral("Nag."), 8, true, Qt::AlignRight)
                << ReportObject::makeLine(QStringLiteral("linKolumny2"), 0, 340, Szerokosc, 0);
    // Three row sections, Section5 to Section7, each with cell texts, vertical rules and a bottom
    // line.
    for (int i = 1; i <= 3; ++i) {
        report::ReportSection& w =
            r.addSection(QStringLiteral("Section%1").arg(4 + i), SectionKind::ReportHeader, 300);
        w.objects << tekst("txtTekst", 60, 20, 2880, QStringLiteral("Tekst..."))
                  << tekst("datData", 3060, 20, 1880, QStringLiteral("01.01.2000"))
                  << tekst("numLiczba", 5060, 20, 1880, QStringLiteral("123,45"), 8, false, Qt::AlignRight);
        for (int x : kolumny)
            w.objects << ReportObject::makeLine(QStringLiteral("linPion%1").arg(x), x, 0, 0, 300);
        w.objects << ReportObject::makeLine(QStringLiteral("linWiersz"), 0, 300, Szerokosc, 0);
    }
    report::ReportSection& suma = r.addSection(QStringLiteral("Section8"), SectionKind::ReportHeader, 1300);
    ReportObject s =
        tekst("sumLiczba", 5000, 60, Szerokosc - 5000, QStringLiteral("370,35"), 8, true, Qt::AlignRight);
    // A drawn border lets the sample show RapSetElement restyling the drawn sides of texts.
    s.setBorders(report::SingleLine);
    suma.objects << s << tekst("opiUwagi", 0, 450, 1500, QStringLiteral("Opis pola:"))
                 << tekst("uwaUwagi", 1500, 450, 5500, QStringLiteral("Uwaga..."))
                 << tekst("rapInne", 0, 850, 3000, QStringLiteral("Inne pole"));
    return r;
}

} // namespace

report::PageModel RapStylWzor(const RapStylRec& styl, const QImage& logo)
{
    report::LayoutReport r = wzor();
    // bezLogo is false, so a null image suppresses picLogo and moves the nag texts left, as in a
    // report without a logo.
    RapStylUstaw(r, styl, false, logo);
    return report::layoutReport(r);
}
