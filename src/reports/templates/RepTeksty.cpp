/*
 * Writes the program's texts into a report's layout just before output, chosen by the template
 * key. The key is tested against the families in turn (RepKluczRodziny), then against the document
 * list (RepKluczJeden). The first family that matches fills a Teksty record of six texts and may
 * ask for the employee's parts to be hidden. Each non-null text then goes into the layout object
 * of the same name, and each hidden object is suppressed. Every object is handled on its own, with
 * its errors ignored, so a layout that lacks one object still gets the rest. The print-pass pair
 * gives one pass, and that pass always prints.
 */
#include "RepTeksty.h"

#include "DzError.h"
#include "ModSysUzytkownik.h"
#include "RejestrBiezacy.h"
#include "RepKlucze.h"
#include "RepParametry.h"

namespace {

// Texts of one template; a null text sets nothing.
struct Teksty
{
    // The brace assignments below fill these six fields in declaration order. In those lists
    // rapFiltr gets the register line and ptyRejestr gets the owner or place text, so reordering
    // the fields sends texts to other objects.
    QString tytSymbol;
    QString tytTytul;
    QString rapFiltr;
    QString ptyRejestr;
    QString txtWystawil;
    QString opiOdbior;
};

// One document template: its key (matched whole by RepKluczJeden), the symbol for tytSymbol, the
// title and the acknowledgement line for opiOdbior.
struct Dokument
{
    const char* klucz;
    const char* symbol;
    QString tytul;
    QString odbior;
};

// A template's title from the listed set without the column list it ends with in brackets; null for a
// template the set does not list.
QString tytulBezKolumn(const RepStan& stan, const QString& klucz)
{
    // The given key is trimmed and compared without letter case, so " RAPswpra1 " finds the listed
    // "rapSWPRA1". The first listed match is used.
    for (const RepSzablon& s : stan.szablony)
        if (s.klucz.compare(klucz.trimmed(), Qt::CaseInsensitive) == 0) {
            QString tytul = s.tytul.trimmed();
            // Only a bracket group that closes the title is cut. "Lista [Nazwisko, Imie]" gives
            // "Lista", while "A [b] c" stays whole because it does not end with ']'.
            const qsizetype nawias = tytul.lastIndexOf(QLatin1Char('['));
            if (nawias >= 0 && tytul.endsWith(QLatin1Char(']')))
                tytul.truncate(nawias);
            return tytul.trimmed();
        }
    return QString();
}

} // namespace

void RepTeksty(const RepStan& stan, report::Report& raport, const QString& klucz)
{
    const QString rejestr = QStringLiteral("Rejestr: ") + RejestrBiezacy.Nazwa;
    const QString kartoteka = QStringLiteral("Kartoteka wyposażenia");
    // An unset second parameter gives an empty but non-null owner text. ustaw therefore still
    // writes it, which blanks the layout's own owner line instead of keeping it.
    const QString wlasciciel = stan.par(2).isNothing() ? QStringLiteral("") : stan.par(2).toString();
    // Null when no parameters are declared. The families below test it with isEmpty, so null and
    // empty are treated alike.
    const QString pierwszy = stan.params.isEmpty() ? QString() : RepParamTekst(stan.params[0]);
    // Built once on the first call, then shared by every later call.
    static const QList<Dokument> dokumenty{
        {"rapDOKWP1", "WPP", QStringLiteral("Wydanie przedmiotu pracownikowi"),
         QStringLiteral("Potwierdzam przyjęcie")},
        {"rapDOKZW1", "ZWP", QStringLiteral("Zwrot przedmiotu od pracownika"),
         QStringLiteral("Potwierdzam zwrot")},
        {"rapDOKPZ1", "MPZ", QStringLiteral("Przyjęcie na kvolancję"),
         QStringLiteral("Potwierdzam przyjęcie")},
        {"rapDOKWZ1", "MWZ", QStringLiteral("Wydanie na zewnątrz"), QStringLiteral("Potwierdzam wydanie")},
        {"rapDOKPL1", "PLP", QStringLiteral("Protokół likwidacji"),
         QStringLiteral("Potwierdzam likwidację")}};

    Teksty t;
    bool ukryjPracownika = false;
    // The branches are tried in order and the first match decides, so a key that fits two families
    // gets the texts of the earlier one.
    if (RepKluczRodziny(klucz, "rapKVKAR", 7)) {
        t.tytTytul = kartoteka;
        t.ptyRejestr = rejestr;
    } else if (RepKluczRodziny(klucz, "rapMAKVI", 3)) {
        // No symbol and the card title. The register line goes to rapFiltr, and a fixed place text
        // replaces the owner in ptyRejestr.
        t = {QString(), kartoteka, rejestr, QStringLiteral("[Magazyn]"), QString(), QString()};
    } else if (RepKluczRodziny(klucz, "rapKOKVI", 3)) {
        t = {QString(), kartoteka, rejestr, QStringLiteral("Kartoteka likwidacji"), QString(), QString()};
    } else if (RepKluczRodziny(klucz, "rapKVKWP", 3)) {
        // An empty title keeps the layout's own.
        t = {QString(), pierwszy.isEmpty() ? QString() : pierwszy, rejestr, wlasciciel, QString(), QString()};
    } else if (RepKluczRodziny(klucz, "rapKVKSP", 5)) {
        t = {QString(), pierwszy.isEmpty() ? QStringLiteral("Karta wyposażenia pracownika") : pierwszy,
             rejestr,   wlasciciel,
             QString(), QString()};
    } else if (RepKluczRodziny(klucz, "rapKVKSM", 5)) {
        t = {QString(), kartoteka, rejestr, QStringLiteral("[Magazyn]"), QString(), QString()};
        // Warehouse and bin cards hold no employee, so the issuer, acknowledgement, employee and
        // closing objects are suppressed after the texts are set.
        ukryjPracownika = true;
    } else if (RepKluczRodziny(klucz, "rapKVKSK", 5)) {
        t = {QString(), kartoteka, rejestr, QStringLiteral("[Kartoteka likwidacji]"), QString(), QString()};
        ukryjPracownika = true;
    } else if (RepKluczRodziny(klucz, "rapRPKAR", 7)) {
        t.tytTytul = kartoteka;
    } else if (RepKluczRodziny(klucz, "rapSWPRA", 3) || RepKluczRodziny(klucz, "rapLIPRA", 3) ||
               RepKluczRodziny(klucz, "rapRPPRA", 3)) {
        // The subtitle: the one the user gave, else the template's title without its column list.
        const bool podany = RepKluczRodziny(klucz, "rapRPPRA", 3) && !pierwszy.isEmpty();
        if (podany)
            raport.ReportComments = pierwszy;
        t.ptyRejestr = podany ? pierwszy : tytulBezKolumn(stan, klucz);
    } else {
        // A key that matches neither a family nor a document leaves every text null, so the layout
        // keeps all its own texts. A null user name becomes an empty issuer, so a matched document
        // always writes txtWystawil.
        for (const Dokument& d : dokumenty)
            if (RepKluczJeden(klucz, {d.klucz}))
                t = {QLatin1String(d.symbol),
                     d.tytul,
                     rejestr,
                     wlasciciel,
                     UzytNazwa.isNull() ? QStringLiteral("") : UzytNazwa,
                     d.odbior};
    }

    // A null text leaves the object untouched. Each SetText is wrapped on its own, so a missing
    // object stops only its own text.
    const auto ustaw = [&](const char* obiekt, const QString& tekst) {
        if (tekst.isNull())
            return;
        IgnoreErrors("a layout without this object keeps its other texts",
                     [&] { raport.SetText(QLatin1String(obiekt), tekst); });
    };
    ustaw("tytSymbol", t.tytSymbol);
    ustaw("tytTytul", t.tytTytul);
    ustaw("rapFiltr", t.rapFiltr);
    ustaw("ptyRejestr", t.ptyRejestr);
    ustaw("txtWystawil", t.txtWystawil);
    ustaw("opiOdbior", t.opiOdbior);
    // Suppression runs after the texts, and each object is wrapped separately, so a layout without
    // one of these five still hides the others.
    if (ukryjPracownika)
        for (const char* obiekt : {"txtWystawil", "opiOdbior", "opiPracownik", "rapKoniec1", "rapKoniec"})
            IgnoreErrors("a layout without this object hides the others",
                         [&] { raport.Suppress(QLatin1String(obiekt), true); });
}

// Both arguments are ignored, so the count is 1 whatever the print kind.
int RepWydrukIlosc(const RepStan&, const QString&)
{
    return 1;
}

// Nothing is prepared for the pass, and any pass number is printed.
bool RepWydrukPrzebieg(const RepStan&, int)
{
    return true;
}
