/*
 * Prepares a report layout for output under the report style. RepSetStyle fixes paper and margins,
 * fills the program and header texts, reads the logo and hands over to RapStylUstaw, which applies
 * the user's style through RapSetElement or keeps the layout's design, then shows, frames or
 * suppresses the logo. Styling goes by object names: RapSpecDlaNazwy picks a text's font setting
 * by name prefix and RapSetFont applies it as parsed by RapFontSpecCzytaj. Each entry point
 * catches its own errors and reports them under its own name.
 */
#include "RapUstaw.h"

#include "AppInfo.h"
#include "DzError.h"
#include "ErrorShow.h"
#include "ModSysFile.h"
#include "RapMarginesy.h"
#include "ReportColor.h"
#include "VbVal.h"
#include "jet/dao/Recordset.h"

namespace {

using report::ObjectKind;
using report::ReportObject;

// Used for every nag text when no logo is shown at the header's left.
constexpr int NaglowekLewy = 120; // the header group's place at the left edge
constexpr int LogoOdPrawej = 115; // the logo's right edge inside the header's right end

bool tekstowy(const ReportObject& o)
{
    return o.kind == ObjectKind::Field || o.kind == ObjectKind::Text;
}

} // namespace

QString RapPakietTekst()
{
    return QStringLiteral("Dembrix ") + AppTitle() + QStringLiteral(" - www.deruroraz.pl");
}

// Prefixes are tried in array order, first match wins; e.g. "numLiczba" takes RapElePoleNume,
// while "rapInne", matching nothing, takes RapElePoleInne.
QString RapSpecDlaNazwy(const RapStylRec& s, const QString& nazwa)
{
    static const struct
    {
        const char* przedrostek;
        QString RapStylRec::*pole;
    } przedrostki[] = {
        {"nag", &RapStylRec::RapEleNaglowek}, {"kol", &RapStylRec::RapEleNagKolum},
        {"txt", &RapStylRec::RapElePoleText}, {"num", &RapStylRec::RapElePoleNume},
        {"dat", &RapStylRec::RapElePoleData}, {"sum", &RapStylRec::RapElePoleSuma},
        {"uwa", &RapStylRec::RapElePoleUwag}, {"opi", &RapStylRec::RapElePoleOpis},
        {"tyt", &RapStylRec::RapEleTytulRap}, {"pty", &RapStylRec::RapElePodtytul},
    };
    for (const auto& p : przedrostki)
        if (nazwa.startsWith(QLatin1String(p.przedrostek)))
            return s.*p.pole;
    if (nazwa == QLatin1String("rapFiltr"))
        return s.RapEleFiltrRap;
    if (nazwa == QLatin1String("rapIdent"))
        return s.RapEleIdentRap;
    return s.RapElePoleInne;
}

RapFontSpec RapFontSpecCzytaj(const QString& ustawienie)
{
    RapFontSpec f;
    if (ustawienie.isEmpty())
        return f;
    f.pusty = false;
    qint32 flagi[3] = {0, 0, 0};
    QStringView reszta(ustawienie);
    // Example "1,0,1,255": flags 1, 0, 1 and colour 255. With "1,1" the second pass finds no
    // comma, so only bold is set and the colour reads 1, keeping the object's colour.
    for (qint32& flaga : flagi) {
        const qsizetype przecinek = reszta.indexOf(QLatin1Char(','));
        if (przecinek < 0)
            break; // no comma left: the flag stays off and the rest is the colour
        bool ok = false;
        const qint32 v = ValLong(reszta.left(przecinek), &ok);
        if (ok)
            flaga = v;
        reszta = reszta.mid(przecinek + 1);
    }
    bool ok = false;
    const qint32 kolor = ValLong(reszta, &ok);
    if (ok)
        f.kolor = kolor;
    // Only exactly 1 switches a flag on; 2 or -1 read as off, as does a part that does not
    // convert.
    f.bold = flagi[0] == 1;
    f.italic = flagi[1] == 1;
    f.underline = flagi[2] == 1;
    return f;
}

QString RapFontSpecTekst(bool bold, bool italic, bool underline, qint64 kolor)
{
    // Writes the form RapFontSpecCzytaj reads; bold only in colour 255 gives "1,0,0,255".
    return QStringLiteral("%1,%2,%3,%4").arg(int(bold)).arg(int(italic)).arg(int(underline)).arg(kolor);
}

void RapSetFont(ReportObject& o, const QString& ustawienie)
{
    const RapFontSpec f = RapFontSpecCzytaj(ustawienie);
    if (f.pusty)
        return;
    if (f.kolor != report::KeepColor)
        o.setTextColor(f.kolor);
    // Once the setting is not empty all three flags are overwritten, so zeros clear bold set in
    // the layout.
    o.font.bold = f.bold;
    o.font.italic = f.italic;
    o.font.underline = f.underline;
}

void RapWithoutLogo(report::Report& raport)
{
    try {
        for (report::ReportSection& s : raport.Sections())
            for (ReportObject& o : s.objects)
                if (tekstowy(o) && o.name.startsWith(QLatin1String("nag")))
                    o.left = NaglowekLewy;
    } catch (...) {
        ErrorShow(QStringLiteral("RapWithoutLogo"));
    }
}

void RapSetElement(report::Report& raport, const RapStylRec& s, const QString& logoMiejsce, bool bezLogo)
{
    try {
        // Header texts stay beside the logo only when it is shown at the left; otherwise they
        // start at the left edge.
        const bool naglowekDoLewej =
            logoMiejsce.isEmpty() || logoMiejsce == QLatin1String("Prawy") || bezLogo;
        for (report::ReportSection& sekcja : raport.Sections())
            for (ReportObject& o : sekcja.objects) {
                if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Box) {
                    if (o.name == QLatin1String("boxNaglowek")) {
                        o.lineStyle = s.RapRamStyl;
                        o.hasDropShadow = s.RapRamCien != 0;
                        o.setLineColor(s.RapRamKolLini);
                        // Thickness is taken only for a single line; other frame styles keep the
                        // layout's.
                        if (o.lineStyle == report::SingleLine)
                            o.lineThickness = s.RapRamGrub;
                        o.setFillColor(s.RapRamKolTla);
                    } else {
                        o.setLineColor(s.RapLinieKolor);
                        // A line style of 0 or less hides every line and box except the header
                        // box.
                        if (s.RapLinieStyl > 0)
                            o.lineStyle = s.RapLinieStyl;
                        else
                            o.suppress = true;
                    }
                } else if (tekstowy(o)) {
                    RapSetFont(o, RapSpecDlaNazwy(s, o.name));
                    if (naglowekDoLewej && o.name.startsWith(QLatin1String("nag")))
                        o.left = NaglowekLewy;
                    o.setBorderColor(s.RapLinieKolor);
                    // Only sides already drawn take the style's line style; a text without borders
                    // gets none.
                    for (int* bok :
                         {&o.bottomLineStyle, &o.topLineStyle, &o.leftLineStyle, &o.rightLineStyle})
                        if (*bok != report::NoLine)
                            *bok = s.RapLinieStyl;
                }
            }
    } catch (...) {
        ErrorShow(QStringLiteral("RapSetElement"));
    }
}

void RepSetStyle(report::LayoutReport& raport, const RapStylRec& styl, const QStringList& naglowek,
                 const QString& filtr, const QString& tytul, const QString& papier, const QString& ident,
                 bool bezLogo, const jet::Database& db)
{
    try {
        // Paper and margins: the layout keeps its width; a landscape layout keeps landscape paper.
        const int szerokosc = RapSzerokoscUkladu(raport);
        if (RapPapierPoziomy(papier))
            raport.paperOrientation = report::PaperOrientation::Landscape;
        RapMarginesyUstaw(raport, RapMarginesyOdczyt(DrukarkaBiezaca(), papier), szerokosc);

        raport.SetText(QStringLiteral("rapPakiet"), RapPakietTekst());
        QString razem;
        for (int i = 1; i <= 3; ++i) {
            // value() gives an empty string past the end, so a short list still clears the lines;
            // position 0 is not used.
            raport.SetText(QStringLiteral("nagRap%1").arg(i), naglowek.value(i));
            razem += naglowek.value(i);
        }
        if (razem.isEmpty())
            raport.Suppress(QStringLiteral("Section2"), true);

        QImage logo;
        const QString miejsce = styl.uzytkownika() ? styl.RapLogoMiejsce : QStringLiteral("Lewy");
        // Bytes are read only when a place is in force and the logo is wanted; a failed read
        // leaves a null image, treated as no logo.
        if (!miejsce.isEmpty() && !bezLogo) {
            QByteArray bajty;
            if (LogoReadBytes(db, bajty))
                logo = QImage::fromData(bajty);
        }
        RapStylUstaw(raport, styl, bezLogo, logo);

        raport.ReportComments = tytul;
        // An empty filter or identifier leaves the layout's own text.
        if (!filtr.isEmpty())
            raport.SetText(QStringLiteral("rapFiltr"), filtr);
        if (!ident.isEmpty())
            raport.SetText(QStringLiteral("rapIdent"), ident);
    } catch (...) {
        ErrorShow(QStringLiteral("RepSetStyle"));
    }
}

void RapStylUstaw(report::LayoutReport& raport, const RapStylRec& styl, bool bezLogo, const QImage& logo)
{
    // The standard style keeps the layout's design and puts the logo at the left.
    const QString miejsce = styl.uzytkownika() ? styl.RapLogoMiejsce : QStringLiteral("Lewy");
    // The standard style leaves lines, boxes and fonts as designed and only moves the header left
    // when no logo is wanted.
    if (styl.uzytkownika())
        RapSetElement(raport, styl, miejsce, bezLogo);
    else if (bezLogo)
        RapWithoutLogo(raport);

    ReportObject& obraz = raport.object(QStringLiteral("picLogo"));
    if (miejsce.isEmpty() || bezLogo) {
        obraz.suppress = true;
        return;
    }
    *raport.Logo = logo;
    if (logo.isNull()) {
        RapWithoutLogo(raport);
        obraz.suppress = true;
    } else
        obraz.picture = logo;
    obraz.setBorderColor(styl.RapLogoKolRamki);
    obraz.hasDropShadow = styl.RapLogoCien != 0;
    obraz.setBorders(styl.RapLogoRamka);
    if (miejsce == QLatin1String("Prawy")) {
        // The right end of the header box, or of the program line in a layout without one.
        const ReportObject& prawy =
            raport.object(raport.hasObject(QStringLiteral("boxNaglowek")) ? QStringLiteral("boxNaglowek")
                                                                          : QStringLiteral("rapPakiet"));
        // Example: a header box at 0, 7000 wide, and a logo 1400 wide put the logo at 7000 - 1400
        // - 115 = 5485.
        obraz.left = prawy.left + prawy.width - obraz.width - LogoOdPrawej;
    }
}

QStringList RepNaglowekFirmy(const jet::Database& db)
{
    // Four empty strings, so positions 1 to 3 exist even when dbfir gives nothing, matching
    // RepSetStyle's use from 1.
    QStringList linie(4);
    IgnoreErrors("a company without header lines prints without them", [&] {
        jet::Database baza = db;
        jet::Recordset rs =
            baza.OpenRecordset(QStringLiteral("SELECT Naglowek1, Naglowek2, Naglowek3 FROM dbfir"),
                               QList<jet::Value>{}, jet::dbOpenSnapshot);
        if (!rs.Eof())
            for (int i = 0; i < 3; ++i)
                IgnoreErrors("a Null line stays empty", [&] {
                    const jet::Value v = rs.Fields(i).Value();
                    if (!v.isNull())
                        linie[i + 1] = v.toString();
                });
        rs.Close();
    });
    return linie;
}
