/*
 * Holds the table of report export formats and the helpers the export dialogs use. These helpers
 * build the save dialog's filter, fit a file name's suffix to the chosen format, and map a
 * remembered code to one the list offers. They also copy the "Parametry" values into
 * report::ExportOptions and give the starting file stem and folder. Every lookup goes through the
 * static list from RapExpFormaty, so the formats are built once and shared.
 */
#include "RapEksport.h"

#include "ModSysBaza.h"
#include "ModSysFile.h"
#include "ModSysRegKeys.h"
#include "ModSysSettings.h"

#include <QDir>
#include <QFileInfo>

using namespace report;

report::ExportOptions RapExpOpcje;
const QString RapExpRaport = QStringLiteral("Eksport");

const QList<RapExpFormat>& RapExpFormaty()
{
    // The list is built on the first call only; every later call returns the same object.
    static const QList<RapExpFormat> formaty = [] {
        const QStringList strony{QStringLiteral("Strony")};
        const QStringList format{QStringLiteral("Format")};
        const QStringList excel{QStringLiteral("Excel")};
        const QStringList html{QStringLiteral("Strony"), QStringLiteral("HTML")};
        const char* const Skoroszyt = "Skoroszyt programu Excel (XLSX)";
        const char* const SkoroszytOpis = "Skoroszyt programu Excel (*.xlsx)";
        // The lambda converts the UTF-8 literals; naLiscie defaults to true, so only the last four
        // entries pass false.
        const auto f = [](int kod, const char* lista, const char* opis, const char* wzor, bool parametry,
                          const QStringList& zakladki, bool naLiscie = true) {
            return RapExpFormat{kod,
                                QString::fromUtf8(lista),
                                QString::fromUtf8(opis),
                                QString::fromUtf8(wzor),
                                parametry,
                                zakladki,
                                naLiscie};
        };
        return QList<RapExpFormat>{
            f(fmt::Pdf, "Acrobat Portable Document Format (PDF)", "Acrobat Portable Document (*.pdf)",
              "*.pdf", true, strony),
            f(fmt::Tsv, "Dane formatowane znakami tabulacji (TSV)",
              "Dane formatowane znakami tabulacji (*.tsv)", "*.tsv", true, format),
            f(fmt::Csv, "Dane rozdzielone przecinkami (CSV)", "Dane rozdzielone przecinkami (*.csv)", "*.csv",
              true, format),
            f(fmt::Dif, "Data Interchange Format (DIF)", "Data Interchange Format (*.dif)", "*.dif", true,
              format),
            f(fmt::Excel80, Skoroszyt, SkoroszytOpis, "*.xlsx", true, excel),
            f(fmt::Html32, "HTML 3.2 Standard (HTM)", "HTML 3.2 Standard  (*.html)", "*.html", true, html),
            f(fmt::Html32Ext, "HTML 3.2 Extend (HTM)", "HTML 3.2 Extend  (*.html)", "*.html", true, html),
            f(fmt::Dhtml, "DHTML 4.0 (HTM)", "DHTML 4.0  (*.html)", "*.html", true, html),
            f(fmt::DosText, "MS-DOS Text (TXT)", "MS DOS Tekst (*.txt)", "*.txt", false, {}),
            f(fmt::Word, "MS Word (DOC)", "Microsoft Word  (*.doc)", "*.doc", false, strony),
            f(fmt::Rtf, "Rich Text Format (RTF)", "Rich Text Format (*.rtf)", "*.rtf", true, strony),
            f(fmt::CharSeparated, "Tekst formatowany rozdzielony znakiem (TXT)",
              "Tekst formatowany rozdzielony znakiem (*.txt)", "*.txt", true, format),
            f(fmt::TabText, "Tekst formatowany znakami tabulacji (TTX)",
              "Tekst formatowany znakiem tabulacji (*.ttx)", "*.ttx", true, format),
            f(fmt::PagedText, "", "Tekst stronicowany (*.txt)", "*.txt", false, strony, false),
            f(fmt::Xml, "", "XML (*.xml)", "*.xml", true, html, false),
            // The older Excel codes write the same workbook.
            f(fmt::Excel50, Skoroszyt, SkoroszytOpis, "*.xlsx", true, excel, false),
            f(fmt::Excel70, Skoroszyt, SkoroszytOpis, "*.xlsx", true, excel, false),
        };
    }();
    // Returning a reference to the static list keeps the pointers from RapExpFormatZnajdz valid
    // for the program's run.
    return formaty;
}

const RapExpFormat* RapExpFormatZnajdz(int kod)
{
    // This is a linear search that returns the first entry with the code.
    for (const RapExpFormat& f : RapExpFormaty())
        if (f.kod == kod)
            return &f;
    return nullptr;
}

void ExpFiltrPliku(int kod, QString& rozszerzenie, QString& filtr, bool& parametry)
{
    const RapExpFormat* f = RapExpFormatZnajdz(kod);
    rozszerzenie = f ? f->rozszerzenie : QString();
    // For PDF this gives "Acrobat Portable Document (*.pdf)|*.pdf".
    filtr = f ? f->opis + QLatin1Char('|') + f->rozszerzenie : QString();
    parametry = f ? f->parametry : true;
}

QString ExpPlikRozszerzenie(const QString& sciezka, int kod)
{
    const RapExpFormat* f = RapExpFormatZnajdz(kod);
    QString folder;
    QString nazwa;
    PathSplit(sciezka, folder, nazwa);
    // The dot is searched in the name part from PathSplit, not in the whole path.
    const qsizetype kropka = nazwa.lastIndexOf(QLatin1Char('.'));
    if (!f || kropka < 0)
        return sciezka;
    // mid(2) drops the "*." of the pattern. For example, "Raport.2019.pdf" with Excel80 has its
    // last dot at index 11; left(12) gives "Raport.2019.", and adding "xlsx" gives
    // "Raport.2019.xlsx".
    const QString nowa = nazwa.left(kropka + 1) + f->rozszerzenie.mid(2);
    // A bare relative name comes back without a folder. A path that starts with "/" but has an
    // empty folder gets its leading "/" back.
    return folder.isEmpty() && !sciezka.startsWith(QLatin1Char('/')) ? nowa
                                                                     : folder + QLatin1Char('/') + nowa;
}

QString ExpPlikZgodny(const QString& sciezka, int kod)
{
    const RapExpFormat* f = RapExpFormatZnajdz(kod);
    const QFileInfo plik(sciezka);
    // An empty file name, such as a path that ends in a separator, is returned as it is.
    if (!f || plik.fileName().isEmpty())
        return sciezka;
    const QString wlasne = f->rozszerzenie.mid(2);
    const QString obecne = plik.suffix();
    // The match ignores case, so "RAPORT.PDF" stays unchanged for PDF.
    if (obecne.compare(wlasne, Qt::CaseInsensitive) == 0)
        return sciezka;
    // The suffixes of the formats, and the two older ones a user may still type.
    QStringList znane{QStringLiteral("xls"), QStringLiteral("htm")};
    for (const RapExpFormat& inny : RapExpFormaty())
        znane << inny.rozszerzenie.mid(2);
    // For example, "raport.xls" with Excel80 is a known suffix, so the result is "raport.xlsx"
    // rather than "raport.xls.xlsx".
    if (!obecne.isEmpty() && znane.contains(obecne, Qt::CaseInsensitive))
        return ExpPlikRozszerzenie(sciezka, kod);
    // "Raport.2019" is a name, not a suffix of a format.
    return sciezka + QLatin1Char('.') + wlasne;
}

int ExpFormatZapamietany(int kod)
{
    // The two older Excel codes are mapped before the lookup. They are in the table with naLiscie
    // false, so they would otherwise fall to the default.
    if (kod == fmt::Excel50 || kod == fmt::Excel70)
        return fmt::Excel80;
    const RapExpFormat* f = RapExpFormatZnajdz(kod);
    // PagedText and Xml are found but not offered, so like an unknown code they give PDF.
    return f && f->naLiscie ? kod : RapExpFormatDomyslny;
}

void ExpUstawParametry(int kod, const QString& sciezka, const RapExpParametry* p, ExportOptions& o)
{
    const RapExpParametry domyslne;
    // Only FormatType is set for every code. Fields outside the code's branch keep whatever the
    // options held before.
    o.FormatType = kod;
    switch (kod) {
    case fmt::Dif:
    case fmt::Csv:
    case fmt::Tsv:
        // Without "Parametry", the date and number formats are off. The fallthrough gives the
        // three delimited formats the separator and string delimiter as well.
        o.UseReportDateFormat = p && p->formatDaty;
        o.UseReportNumberFormat = p && p->formatLiczby;
        [[fallthrough]];
    case fmt::CharSeparated:
        o.CharFieldDelimiter = (p ? p : &domyslne)->separator;
        o.CharStringDelimiter = (p ? p : &domyslne)->ogranicznik;
        break;
    case fmt::Excel50:
    case fmt::Excel70:
    case fmt::Excel80:
        // Without "Parametry" the width is 10. With it, a width of 0 or less leaves the previous
        // width in place. After this, p points at the defaults when it was null, so the remaining
        // Excel fields always have a source.
        if (!p)
            o.ExcelConstantColumnWidth = 10;
        else if (p->szerokoscKolumn > 0)
            o.ExcelConstantColumnWidth = p->szerokoscKolumn;
        p = p ? p : &domyslne;
        o.ExcelTabHasColumnHeadings = p->naglowki;
        o.ExcelUseConstantColumnWidth = p->szerokoscStala;
        o.ExcelUseTabularFormat = p->wierszTabularyczny;
        o.ExcelUseWorksheetFunctions = p->funkcje;
        break;
    case fmt::Html32:
    case fmt::Html32Ext:
    case fmt::Dhtml:
        // The HTML export is given the export path itself as its file name.
        o.HTMLFileName = sciezka;
        o.HTMLEnableSeparatedPages = p && p->htmlStrony;
        o.HTMLHasPageNavigator = p && p->htmlNawigator;
        break;
    case fmt::Pdf:
        // These fallbacks are set directly rather than from domyslne: all pages, from page 1 to
        // page 100.
        o.PDFExportAllPages = p ? p->wszystkieStrony : true;
        o.PDFFirstPageNumber = p ? p->odStrony : 1;
        o.PDFLastPageNumber = p ? p->doStrony : 100;
        break;
    case fmt::Word:
        // Its page range cannot be chosen: the whole document, not the range of an earlier RTF export.
        o.RTFExportAllPages = true;
        break;
    case fmt::Rtf:
        o.RTFExportAllPages = p ? p->wszystkieStrony : true;
        o.RTFFirstPageNumber = p ? p->odStrony : 1;
        // Without "Parametry", RTF exports all pages, with a range of 1 to 1.
        o.RTFLastPageNumber = p ? p->doStrony : 1;
        break;
    default:
        // DosText, TabText, PagedText and Xml only receive FormatType.
        break;
    }
}

QString ExpPlikNazwa(jet::Database& db, const QString& uzytkownik)
{
    // For user "ABC" the key is "rapABCExpPlik".
    const QString klucz = QStringLiteral("rap") + uzytkownik + QStringLiteral("ExpPlik");
    const QString domyslna = QStringLiteral("Raport");
    QString nazwa =
        db.ReadOnly() ? BaseParFind(db, klucz).value_or(domyslna) : BaseParRead(db, klucz, domyslna);
    // Slashes become dashes, so the stem cannot name a folder; "a/b\c" becomes "a-b-c".
    nazwa.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return nazwa.isEmpty() ? domyslna : nazwa;
}

QString ExpFolderPoczatkowy()
{
    // The first non-empty text wins. Whether that folder exists is not checked here.
    for (const QString& folder : {RegReportKeyRead(RapExpRaport, QStringLiteral("Folder")), FolderRaport,
                                  qEnvironmentVariable("TEMP")})
        if (!folder.isEmpty())
            return folder;
    return QDir::homePath();
}
