// podrecznik <help folder> <pdf file>: the user's manual as a PDF, made from the program's HTML help pages.
// A title page, the contents with page numbers, each page of the help's contents list from a new page, and
// the help's index with the page of each entry; every page numbered. Fonts are embedded. The file is
// written beside its name and renamed into place when whole (QSaveFile).
#include "AppInfo.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One help page in the manual. pierwsza is the PDF page it starts on; it stays 0 until the
// counting pass in utworz fills it in.
struct Strona
{
    QString plik;  // the help page's file name
    QString tytul; // its first heading
    QString html;  // its body for paper: the navigation links left out
    int pierwsza = 0;
};

// Every failure in building the manual throws this; main prints the text to stderr and exits with
// 1.
struct Blad
{
    QString tekst;
};

// Decodes the file as UTF-8. A file that cannot be opened throws with its path and the reason.
QString czytaj(const QDir& folder, const QString& plik)
{
    QFile f(folder.filePath(plik));
    if (!f.open(QIODevice::ReadOnly))
        throw Blad{
            QStringLiteral("Nie można odczytać pliku pomocy %1: %2").arg(f.fileName(), f.errorString())};
    return QString::fromUtf8(f.readAll());
}

QString naglowek(const QString& html, const QString& plik)
{
    // A non-greedy match with DotMatchesEverythingOption takes the first h1, even across lines.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<h1[^>]*>(.*?)</h1>"),
                                                         QRegularExpression::DotMatchesEverythingOption)
                                          .match(html);
    if (!m.hasMatch())
        throw Blad{QStringLiteral("Strona pomocy %1 nie ma nagłówka.").arg(plik)};
    QTextDocument d;
    // QTextDocument turns the heading's HTML into plain text, so "A &amp; <b>B</b>" gives "A & B".
    d.setHtml(m.captured(1));
    return d.toPlainText().trimmed();
}

// The links of a list page ("<li><a href="x.html">text</a>") in their order: file and text.
QList<std::pair<QString, QString>> odnosniki(const QString& html)
{
    QList<std::pair<QString, QString>> l;
    // An href containing '#' fails the match, so links to places inside a page are skipped.
    // Without DotMatchesEverythingOption, link text that spans a line break is not matched either.
    static const QRegularExpression wpis(QStringLiteral("<li>\\s*<a href=\"([^\"#]+)\">(.*?)</a>"));
    for (auto it = wpis.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QTextDocument d;
        d.setHtml(m.captured(2));
        l.append({m.captured(1), d.toPlainText().trimmed()});
    }
    return l;
}

QString bezNawigacji(const QString& html)
{
    // Non-greedy, so each navigation paragraph is removed only up to its own first </p>.
    static const QRegularExpression nav(QStringLiteral("<p class=\"nav\">.*?</p>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    return QString(html).remove(nav);
}

QString tekstHtml(const QString& t)
{
    return t.toHtmlEscaped();
}

// A list of entries with their page numbers, right-aligned.
QString spis(const QString& tytul, const QList<std::pair<QString, int>>& wpisy)
{
    QString html = QStringLiteral("<h1>%1</h1><table width=\"100%\" style=\"margin-top: 40px\" "
                                  "cellspacing=\"0\" cellpadding=\"8\">")
                       .arg(tekstHtml(tytul));
    // Entries keep the order given; the page number goes into a right-aligned second column.
    for (const auto& [tekst, strona] : wpisy)
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                    .arg(tekstHtml(tekst))
                    .arg(strona);
    return html + QStringLiteral("</table>");
}

class Podrecznik
{
public:
    // The writer draws into the given device. The constructor throws if pomoc.css cannot be read
    // from the help folder.
    Podrecznik(QIODevice& wyjscie, const QDir& folder) : m_pdf(&wyjscie)
    {
        m_pdf.setPageSize(QPageSize(QPageSize::A4));
        m_pdf.setPageMargins(QMarginsF(20, 18, 20, 22), QPageLayout::Millimeter);
        // At 300 dpi obszar converts the text area to pixels, so document layout and painter share
        // units.
        m_pdf.setResolution(300);
        m_pdf.setTitle(QStringLiteral("%1 – Podręcznik użytkownika").arg(AppProductName()));
        m_pdf.setCreator(AppProductName());
        m_styl = czytaj(folder, QStringLiteral("pomoc.css"));
        // What paper cannot show: a width for the screen, columns.
        m_styl.remove(QRegularExpression(QStringLiteral("max-width:[^;]*;|columns:[^;]*;")));
        m_styl +=
            QStringLiteral("h1 { font-size: 18pt; } h2 { font-size: 13pt; } a { text-decoration: none; }");
    }

    // A document laid out on the page's text area.
    std::unique_ptr<QTextDocument> dokument(const QString& html)
    {
        auto d = std::make_unique<QTextDocument>();
        // Laying out for the PDF writer gives the same font metrics in strony and drukuj, so a
        // counted page total matches the printed one.
        d->documentLayout()->setPaintDevice(&m_pdf);
        QFont czcionka(QStringLiteral("DejaVu Sans"));
        czcionka.setPointSizeF(10.5);
        d->setDefaultFont(czcionka);
        d->setDefaultStyleSheet(m_styl);
        d->setHtml(html);
        // The page size equals one text area, so the document splits into pages of exactly the
        // height drukuj cuts.
        d->setPageSize(obszar().size());
        return d;
    }

    // Draws the document from a new page; gives the number of its first page.
    int drukuj(QTextDocument& d)
    {
        // m_strona counts pages already started, so the document's first page is the next one.
        const int pierwsza = m_strona + 1;
        for (int i = 0; i < d.pageCount(); ++i) {
            nowaStrona();
            m_malarz.save();
            // Page i shows the slice starting at y = i × height, shifted up to the top. With a
            // 3000 px area, page 2 draws y 6000 to 9000 at 0.
            const QRectF wycinek(0, i * obszar().height(), obszar().width(), obszar().height());
            m_malarz.translate(0, -wycinek.top());
            QAbstractTextDocumentLayout::PaintContext kontekst;
            kontekst.clip = wycinek;
            d.documentLayout()->draw(&m_malarz, kontekst);
            m_malarz.restore();
        }
        return pierwsza;
    }

    // Lays out a throwaway document only to count its pages for the numbering pass.
    int strony(const QString& html) { return dokument(html)->pageCount(); }

    void koniec()
    {
        // The painter is active only after the first page, so with no page drawn nothing is ended;
        // end() returning false throws.
        if (m_malarz.isActive() && !m_malarz.end())
            throw Blad{QStringLiteral("Nie można zapisać podręcznika.")};
    }

private:
    QRectF obszar() const
    {
        return QRectF(QPointF(0, 0), m_pdf.pageLayout().paintRectPixels(m_pdf.resolution()).size());
    }

    // A new page with its number below the text.
    void nowaStrona()
    {
        // The first page starts the painter on the writer, since begin() opens page 1; later pages
        // need newPage().
        if (m_strona == 0) {
            if (!m_malarz.begin(&m_pdf))
                throw Blad{QStringLiteral("Nie można utworzyć podręcznika.")};
        } else {
            m_pdf.newPage();
        }
        ++m_strona;
        QFont czcionka(QStringLiteral("DejaVu Sans"));
        czcionka.setPointSizeF(9);
        m_malarz.setFont(czcionka);
        m_malarz.setPen(QColor(0x55, 0x55, 0x55));
        // The number sits in a strip half an inch tall below the text area: 150 px at 300 dpi,
        // inside the 22 mm bottom margin (about 260 px).
        const QRectF dol(0, obszar().height(), obszar().width(), m_pdf.resolution() * 0.5);
        m_malarz.drawText(dol, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(m_strona));
        m_malarz.setPen(Qt::black);
    }

    QPdfWriter m_pdf;
    QPainter m_malarz;
    QString m_styl;
    int m_strona = 0;
};

void utworz(const QDir& folder, const QString& plik)
{
    // The contents page, whose list order decides the order of the manual's pages.
    const QString spisPlik = QStringLiteral("Deruroraz.html");
    const QString indeksPlik = QStringLiteral("indeks.html");
    const QString glowna = czytaj(folder, spisPlik);

    std::vector<Strona> strony;
    for (const auto& [p, tekst] : odnosniki(glowna)) {
        const QString html = czytaj(folder, p);
        // Any linked page that cannot be read or has no h1 stops the build before the output file
        // is opened.
        strony.push_back({p, naglowek(html, p), bezNawigacji(html), 0});
    }
    if (strony.empty())
        throw Blad{QStringLiteral("Spis treści pomocy %1 nie wymienia żadnej strony.").arg(spisPlik)};
    const QString indeksHtml = czytaj(folder, indeksPlik);

    // Written beside the file and renamed when whole.
    QSaveFile wynik(plik);
    // If anything throws before commit(), QSaveFile discards what was written, and a file already
    // at plik stays as it was.
    if (!wynik.open(QIODevice::WriteOnly))
        throw Blad{QStringLiteral("Nie można utworzyć pliku %1: %2").arg(plik, wynik.errorString())};
    Podrecznik pdf(wynik, folder);

    const QString tytul = naglowek(glowna, spisPlik);
    const QRegularExpression wstep(QStringLiteral("</h1>\\s*(<p>.*?</p>)"),
                                   QRegularExpression::DotMatchesEverythingOption);
    // The first paragraph after the contents page's h1 becomes the title page's description;
    // without one the capture is empty.
    QString opis = wstep.match(glowna).captured(1);
    opis.replace(QStringLiteral("<p>"), QStringLiteral("<p align=\"center\" style=\"margin-top: 60px\">"));
    const QString tytulowa =
        QStringLiteral("<p align=\"center\" style=\"font-size: 32pt; font-weight: bold\">%1</p>"
                       "<p align=\"center\" style=\"font-size: 20pt\">Podręcznik użytkownika</p>"
                       "<p align=\"center\" style=\"font-size: 12pt\">%2</p>")
            .arg(tekstHtml(AppProductName()), tekstHtml(tytul)) +
        opis +
        QStringLiteral("<p align=\"center\" style=\"margin-top: 120px; font-size: 11pt\">Wersja %1</p>")
            .arg(AppVersion());

    // The pages each part takes decide the numbers in the contents, which follow the title page.
    const auto wpisySpisu = [&] {
        QList<std::pair<QString, int>> w;
        for (const Strona& s : strony)
            w.append({s.tytul, s.pierwsza});
        return w;
    };
    // The contents are counted with every number still 0. With one title page and two contents
    // pages, the first help page is 1 + 1 + 2 = 4. If the real numbers change the contents'
    // length, the check below throws.
    int nastepna = 1 + pdf.strony(tytulowa) + pdf.strony(spis(QStringLiteral("Spis treści"), wpisySpisu()));
    for (Strona& s : strony) {
        s.pierwsza = nastepna;
        nastepna += pdf.strony(s.html);
    }
    QList<std::pair<QString, int>> indeks;
    for (const auto& [p, tekst] : odnosniki(indeksHtml)) {
        // Several index entries may point to the same page; a page missing from the contents stops
        // the build.
        const auto s =
            std::find_if(strony.begin(), strony.end(), [&](const Strona& x) { return x.plik == p; });
        if (s == strony.end())
            throw Blad{
                QStringLiteral("Indeks pomocy odsyła do strony %1, której nie ma w spisie treści.").arg(p)};
        indeks.append({tekst, s->pierwsza});
    }
    const QString indeksTytul = naglowek(indeksHtml, indeksPlik);

    pdf.drukuj(*pdf.dokument(tytulowa));
    pdf.drukuj(*pdf.dokument(spis(QStringLiteral("Spis treści"), wpisySpisu())));
    for (const Strona& s : strony) {
        // Compares each page's actual start with the number already printed in the contents.
        if (pdf.drukuj(*pdf.dokument(s.html)) != s.pierwsza)
            throw Blad{QStringLiteral("Numeracja stron podręcznika nie zgadza się ze spisem treści.")};
    }
    pdf.drukuj(*pdf.dokument(spis(indeksTytul, indeks)));
    pdf.koniec();
    // Only a successful commit replaces the target file with the finished PDF.
    if (!wynik.commit())
        throw Blad{QStringLiteral("Nie można zapisać pliku %1: %2").arg(plik, wynik.errorString())};
}

} // namespace

int main(int argc, char* argv[])
{
    // QGuiApplication is created first, since fonts and painting need it.
    QGuiApplication app(argc, argv);
    const QStringList argumenty = QCoreApplication::arguments();
    QTextStream err(stderr);
    // Exit codes: 2 for a wrong argument count, 1 for a Blad, 0 once the PDF is committed.
    if (argumenty.size() != 3) {
        err << "Użycie: podrecznik <folder pomocy> <plik pdf>\n";
        return 2;
    }
    try {
        utworz(QDir(argumenty.at(1)), argumenty.at(2));
    } catch (const Blad& b) {
        err << b.tekst << '\n';
        return 1;
    }
    return 0;
}
