/*
 * Prints every template of the report catalogue on portrait and on landscape paper over one
 * database, then checks the page model for text drawn outside its place. initTestCase builds the
 * database once. The data function lists each distinct template key with the owner whose rows it
 * prints. Each test row then builds the print state, runs the template's query, lays the report
 * out and inspects every text item. A value must appear whole, each line box must lie inside its
 * object and the page, and no two objects' texts may overlap.
 */
#include "LayoutTable.h"
#include "RejestrBiezacy.h"
#include "RepSQL.h"
#include "RepSzablony.h"
#include "RepTeksty.h"
#include "ReportFormat.h"
#include "ReportLayouter.h"
#include "ReportPainter.h"
#include "ReportWrap.h"
#include "Strukton.h"

#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// Every template of the catalogue printed over values as long as the database holds, with Polish letters and
// the widest characters, on portrait and on landscape paper: every value is drawn whole inside its object.

namespace {

// The pattern repeated to exactly n characters.
QString pelny(const QString& wzor, int n)
{
    // Appends the whole pattern until the text reaches n characters, then cuts it. For a
    // 21-character pattern and n = 255, thirteen copies make 273 characters, trimmed to 255.
    QString s;
    while (s.size() < n)
        s += wzor;
    return s.left(n);
}

// Each value mixes wide capitals with Polish letters, and most patterns carry spaces, so long
// values have places to wrap between words.
const QString Nazwa = pelny(QStringLiteral("Wąż Łódź WYWÓZ ŻÓŁWI "), 255);
const QString Uwagi = pelny(QStringLiteral("Wymiana ŁOŻYSK – pilne, WWW "), 255);
// The item number is a fixed prefix followed by sixteen W's.
const QString Numkvi = QStringLiteral("KV/2026/ŁÓDŹ-M") + pelny(QStringLiteral("W"), 16);
const QString Numser = pelny(QStringLiteral("ŁW"), 30); // no place to break
// Thirty W's, a run with no blank to wrap at.
const QString Numkat = pelny(QStringLiteral("W"), 30);
const QString Jednostka = pelny(QStringLiteral("WŁ"), 10);
const QString Slownik = pelny(QStringLiteral("Do naprawy – WWŁ "), 20);
const QString Dzial = pelny(QStringLiteral("Księgowość i płace W"), 20);
const QString Nazwisko = pelny(QStringLiteral("Wójcik-Łęcki"), 30);
const QString Imie = pelny(QStringLiteral("Władysław"), 20);

// A set code with the owner value the print state gets in ParRap[1]: 1, 0 or -1, read as
// wlascicielTekst reads them.
struct Zestaw
{
    const char* kod;
    int wlasciciel;
};

// The sets of the catalogue with the owner whose rows they print.
const QList<Zestaw> Zestawy{{"DOKPP", 1}, {"DOMAG", 0},  {"DOKOS", -1}, {"KVKWP", 1},
                            {"MAKVI", 0}, {"KOKVI", -1}, {"KVKAR", 0},  {"RPKAR", 0},
                            {"SWPRA", 1}, {"LIPRA", 0},  {"RPPRA", 0},  {"RPSTA", 0}};

// Gives employee 1's long surname and first name for 1, "[Magazyn]" for 0, and "[Kosz]" for any
// other value, such as -1.
QString wlascicielTekst(int wlasciciel)
{
    return wlasciciel == 1 ? Nazwisko + QLatin1Char(' ') + Imie
                           : (wlasciciel == 0 ? QStringLiteral("[Magazyn]") : QStringLiteral("[Kosz]"));
}

// The place a text takes on the page as the renderer draws it: one box per line.
QList<QRectF> tusz(const report::PageItem& i)
{
    // Unwrapped items are measured as one line holding their whole text; wrapped ones are measured
    // line by line from the lines the layouter stored.
    const QFontMetricsF fm(report::toQFont(i.font));
    const QStringList linie = i.wrap ? i.lines : QStringList{i.text};
    const double krok = report::lineHeight(i.font);
    QList<QRectF> out;
    for (qsizetype n = 0; n < linie.size(); ++n) {
        const double szer = fm.horizontalAdvance(linie[n].trimmed());
        double x = i.rect.left();
        if (i.alignment & Qt::AlignRight)
            x = i.rect.left() + i.rect.width() - szer;
        else if (i.alignment & Qt::AlignHCenter)
            x = i.rect.left() + (i.rect.width() - szer) / 2;
        // Line n starts n line heights below the rect's top and is as tall as the font, so the
        // last box shows where a wrapped text ends.
        out << QRectF(x, i.rect.top() + double(n) * krok, szer, fm.height());
    }
    return out;
}

} // namespace

class tst_RepDesigner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The database filled once in initTestCase and read by every test row.
    jet::Database m_db;
    // The owner for each template key, written by the data function and read by the test function
    // for the same row.
    QHash<QString, int> m_wlasciciele;

    void exec(const QString& sql, const QList<jet::Value>& p = {})
    {
        m_db.Execute(sql, p, jet::dbFailOnError);
    }

    // Resets the global current register to register 1 of kind "S", sets the owner value and its
    // text, and lets RepSzablony fill in the templates and parameters before the list query is
    // chosen.
    RepStan stan(const QString& zestaw, int wlasciciel)
    {
        RejestrBiezacy = {};
        RejestrBiezacy.Indrkv = 1;
        RejestrBiezacy.Nazwa = Slownik;
        RejestrBiezacy.Rodzaj = QStringLiteral("S");
        RepStan s;
        s.MasSzab = zestaw;
        s.caption = QStringLiteral("Test wydruku ") + zestaw;
        s.ParRap[1] = wlasciciel;
        s.ParRap[2] = wlascicielTekst(wlasciciel);
        RepSzablony(s, nullptr);
        if (!s.params.isEmpty() && s.params[0].Nazwa == QLatin1String("Zakres drukowania"))
            s.params[0].Wartosc = jet::Value("W");
        // The employee set prints its own employee query. Every other set prints the item query
        // with the "warwhere" placeholder removed, so items of all registers are read, ordered by
        // column 13.
        if (zestaw == QLatin1String("SWPRA")) {
            s.lista.sql = QStringLiteral(
                "SELECT swpra.indpra, swpra.Aktywny, swgpc.nazwa, swkom.Nazwa, swpra.Nazwisko & ' ' & "
                "swpra.Imie As [NazwiskoImie], swpra.Numpok, swpra.Telefon, swpra.email, swpra.wzrost, "
                "swpra.kolnierz, swpra.obuwie, swpra.Uwagi FROM (swpra LEFT JOIN swgpc ON swpra.indgpc "
                "= swgpc.indgpc) LEFT JOIN swkom ON swpra.indkom = swkom.Indkom ORDER BY swpra.Nazwisko");
        } else {
            s.lista.sql = PrzedmiotySQL().replace(QStringLiteral("warwhere"), QString()) +
                          QStringLiteral(" ORDER BY 13");
        }
        return s;
    }

private slots:
    void initTestCase()
    {
        // StruktonUtworz creates the empty schema in the temporary directory, which goes away with
        // the test object.
        const QString path = m_dir.filePath(QStringLiteral("pelne.mdb"));
        StruktonUtworz(path);
        m_db = jet::DBEngine::OpenDatabase(path);
        // Each dictionary holds one row with key 1 and a long text, so every join from an item or
        // employee finds a long name.
        exec(QStringLiteral("INSERT INTO swrkv (Indrkv, nazwa, Rodzaj) VALUES (1, ?, 'S')"), {Slownik});
        exec(QStringLiteral("INSERT INTO swgkv (Indgkv, Nazwa) VALUES (1, ?)"), {Slownik});
        exec(QStringLiteral("INSERT INTO swskv (Indskv, Nazwa) VALUES (1, ?)"), {Slownik});
        exec(QStringLiteral("INSERT INTO swgpc (Indgpc, Nazwa) VALUES (1, ?)"), {Slownik});
        exec(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, ?)"), {Dzial});
        // The unit's key is the long unit text itself, and the items below store that same text in
        // Indjed.
        exec(QStringLiteral("INSERT INTO swjed (Indjed, Nazwa) VALUES (?, 'jednostka')"), {Jednostka});
        // Employee 1 is active (-1) and in group 1 and department 1. The room number is ten W's,
        // and phone, e-mail and remarks are 255 characters each.
        exec(QStringLiteral(
                 "INSERT INTO swpra (indpra, Nazwisko, Imie, Aktywny, Indgpc, Indkom, Numpok, Telefon, "
                 "Email, Wzrost, Kolnierz, Obuwie, Uwagi) VALUES (1, ?, ?, -1, 1, 1, ?, ?, ?, 188, "
                 "44, 46, ?)"),
             {Nazwisko, Imie, pelny(QStringLiteral("W"), 10), pelny(QStringLiteral("+48 WW ŁŁ "), 255),
              pelny(QStringLiteral("wlodzimierz.lecki@"), 255), Uwagi});
        // A set five levels deep for the employee, an item in the warehouse and one in the bin.
        const QList<QList<jet::Value>> przedmioty{{10, 1, jet::Value::null(), 0, 1},
                                                  {11, 1, 10, 1, 2},
                                                  {12, 1, 11, 2, 3},
                                                  {13, 1, 12, 3, 4},
                                                  {14, 1, 13, 4, 5},
                                                  {20, 0, jet::Value::null(), 0, 1},
                                                  {30, -1, jet::Value::null(), 0, 1}};
        // Each row is {Indkvi, Indpra, Parent, Strpoz, Strord}. Items 10 to 14 form a chain, each
        // one the child of the one before, at depths 0 to 4, all belonging to employee 1. Item 20
        // belongs to owner 0 and item 30 to owner -1, and every item carries the same long texts.
        for (const QList<jet::Value>& p : przedmioty)
            exec(QStringLiteral(
                     "INSERT INTO kvkar (Indkvi, Indrkv, Nazwa, Indpra, Parent, Strpoz, Strord, Indgkv, "
                     "Indskv, Ilosc, Indjed, Cenazak, Numkvi, Numkat, Numser, Uwagi, Data, Datazak, "
                     "Srodek) VALUES (?, 1, ?, ?, ?, ?, ?, 1, 1, 2.5, ?, 1234.5, ?, ?, ?, ?, ?, ?, "
                     "-1)"),
                 {p[0], Nazwa, p[1], p[2], p[3], p[4], Jednostka, Numkvi, Numkat, Numser, Uwagi,
                  QDateTime(QDate(2026, 3, 15), QTime()), QDateTime(QDate(2026, 3, 1), QTime())});
    }

    void wartosciCale_data()
    {
        QTest::addColumn<QString>("zestaw");
        QTest::addColumn<QString>("klucz");
        QTest::addColumn<bool>("poziomo");
        QSet<QString> klucze;
        // The catalogue offers a set's templates by the current register's kind, so each set is
        // asked under "L" and under "S". A key already seen is skipped and keeps the owner of the
        // first set that offered it.
        for (const Zestaw& z : Zestawy)
            for (const char* rodzaj : {"L", "S"}) {
                RejestrBiezacy.Rodzaj = QLatin1String(rodzaj);
                RepStan s;
                s.MasSzab = QLatin1String(z.kod);
                RepSzablony(s, nullptr);
                for (const RepSzablon& t : s.szablony)
                    if (!klucze.contains(t.klucz)) {
                        klucze.insert(t.klucz);
                        m_wlasciciele.insert(t.klucz, z.wlasciciel);
                        // Each new key yields two rows, one per paper orientation, named by the
                        // key plus " pionowo" or " poziomo".
                        for (const bool poziomo : {false, true})
                            QTest::newRow(qPrintable(t.klucz + (poziomo ? QStringLiteral(" poziomo")
                                                                        : QStringLiteral(" pionowo"))))
                                << QString::fromLatin1(z.kod) << t.klucz << poziomo;
                    }
            }
        // The count of distinct keys pins the catalogue's size: adding or dropping a template
        // fails here before any row runs.
        QCOMPARE(klucze.size(), 53);
    }

    void wartosciCale()
    {
        QFETCH(QString, zestaw);
        QFETCH(QString, klucz);
        QFETCH(bool, poziomo);
        // The owner stored for this key by the data function decides which rows the template's
        // query selects.
        RepStan s = stan(zestaw, m_wlasciciele.value(klucz));
        QString filtr;
        const RepZapytanie z = RepSQL(s, klucz, filtr);
        // A non-empty message means no query could be built; it becomes the failure text.
        QVERIFY2(z.komunikat.isEmpty(), qPrintable(z.komunikat));
        const report::ReportRows rows = RepDane(m_db, z);
        QVERIFY(rows.count() > 0);

        // The template's own columns, laid out for the paper asked: a landscape layout is laid out on
        // portrait paper through its column list.
        QStringList kolumny = RepKolumny(klucz);
        // When the template names no columns, those of the first layout definition with the same
        // name and a fieldSet other than 'E' are taken. Once the list is filled it is no longer
        // empty, so later matches add nothing.
        const QString uklad = RepUklad(klucz);
        for (const report::LayoutDef& d : report::layoutDefs())
            if (kolumny.isEmpty() && d.name == uklad && d.fieldSet != 'E')
                for (const report::LayoutColumn& c : d.columns)
                    kolumny << c.name;
        std::optional<report::LayoutReport> r = report::reportLayout(uklad, kolumny, poziomo);
        // The layout must follow the paper asked for, whatever orientation the template normally
        // uses.
        QCOMPARE(r->paperOrientation == report::PaperOrientation::Landscape, poziomo);
        // A fixed print date keeps the printed heading the same on every run.
        r->printDate = QDate(2026, 12, 15);
        r->SetDataSource(rows);
        RepTeksty(s, *r, klucz);
        const report::PageModel model = report::layoutReport(*r);
        // When DZ_KEEP_REPORT_PDF names a directory, each model is also written there as a PDF
        // named by the key and the orientation.
        if (qEnvironmentVariableIsSet("DZ_KEEP_REPORT_PDF"))
            report::writePdf(model,
                             qEnvironmentVariable("DZ_KEEP_REPORT_PDF") + QLatin1Char('/') + klucz +
                                 (poziomo ? QStringLiteral("-poziomo.pdf") : QStringLiteral("-pionowo.pdf")),
                             r->printedTitle());

        // Every value of the first row that a column prints is a text of the pages.
        QStringList teksty;
        // Texts of every page go into one list, so a value is found on whichever page it falls.
        for (qsizetype p = 0; p < model.pages.size(); ++p)
            teksty << model.texts(p);
        for (const report::ReportColumn& c : r->columns) {
            // Only values that contain a letter are looked for whole. Values with no letter,
            // including the empty value of a column with no field, are skipped.
            const QString w = c.field.isEmpty() ? QString() : rows.value(0, c.field).toString();
            if (w.contains(QRegularExpression(QStringLiteral("\\p{L}"))))
                QVERIFY2(teksty.contains(w), qPrintable(c.caption + QStringLiteral(" not printed: ") + w));
        }

        for (qsizetype p = 0; p < model.pages.size(); ++p) {
            QList<QPair<const report::PageItem*, QRectF>> miejsca;
            for (const report::PageItem& i : model.pages[p].items) {
                // Items of other types and empty texts are not checked.
                if (i.type != report::PageItem::Text || i.text.isEmpty())
                    continue;
                const QString nazwa = i.objectName + QStringLiteral(" \"") + i.text.left(40) + u'"';
                // Drawn whole: the lines give the whole text back, and each lies within the object.
                if (i.wrap)
                    QVERIFY2(i.lines.join(QString()) == i.text, qPrintable(nazwa + QStringLiteral(" lines")));
                // Each line box must stay inside the object's left, right and bottom edges, with
                // half a unit to spare. The top is not checked because every box starts at or
                // below it.
                const QList<QRectF> linie = tusz(i);
                for (const QRectF& l : linie)
                    QVERIFY2(l.left() >= i.rect.left() - 0.5 &&
                                 l.right() <= i.rect.left() + i.rect.width() + 0.5 &&
                                 l.bottom() <= i.rect.top() + i.rect.height() + 0.5,
                             qPrintable(nazwa + QStringLiteral(" clipped on page %1").arg(p + 1)));
                // The last line, the lowest one, must also end on the page.
                QVERIFY2(linie.last().bottom() <= model.pageSize.height(), qPrintable(nazwa));
                // Every line box is kept with its item, so lines of one item can be told apart
                // from those of others below.
                for (const QRectF& l : linie)
                    miejsca << qMakePair(&i, l);
            }
            // No two texts drawn over each other.
            for (qsizetype a = 0; a < miejsca.size(); ++a)
                for (qsizetype b = a + 1; b < miejsca.size(); ++b)
                    if (miejsca[a].first != miejsca[b].first) {
                        // Boxes of the same item are never compared. Between two items, an overlap
                        // fails only when it is both wider and taller than one unit.
                        const QRectF x = miejsca[a].second.intersected(miejsca[b].second);
                        QVERIFY2(x.width() <= 1 || x.height() <= 1,
                                 qPrintable(miejsca[a].first->objectName + QStringLiteral(" over ") +
                                            miejsca[b].first->objectName));
                    }
        }
    }
};

QTEST_MAIN(tst_RepDesigner)
#include "tst_RepDesigner.moc"
