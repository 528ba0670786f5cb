/*
 * Reads, checks, turns into query text and writes the stored filters of list windows, which are
 * kept in the settings store. Each filter is a key under its section key, and each condition is a
 * numbered subkey holding six named values. FiltrWarunki reads the conditions back in numeric
 * order, and FiltrZapiszWarunki writes them from 1 inside one store transaction. WarunekPoprawny
 * checks a condition that was read back against the window's fields by binding it through
 * KarFiltrWiaz. FiltrTekstyBuduj splits the conditions into a WHERE group and a HAVING group, and
 * the operator and value helpers give the display texts used by the editor and in the
 * descriptions.
 */
#include "FiltrZapisany.h"

#include "DzError.h"
#include "KartotekaFiltr.h"
#include "ModSysRegistry.h"
#include "ModSysSettings.h"
#include "SettingsStore.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QHash>
#include <algorithm>

namespace {

// These are the six value names under each condition's subkey. Reading and writing both use them,
// so renaming one makes that value of every stored filter read back empty.
const QString Kolumna = QStringLiteral("Kolumna");
const QString OpPor = QStringLiteral("Operator porownania");
const QString OpOpis = QStringLiteral("Operator opisowy");
const QString Wartosc = QStringLiteral("Wartosc");
const QString Pole = QStringLiteral("Pole");
const QString OpLog = QStringLiteral("Operator logiczny");

// Subkey names in numeric order; names that are no number follow in the store's order.
QStringList numerycznie(QStringList nazwy)
{
    // Numbers compare as numbers, so "10" comes after "2", whereas text order puts it first. A
    // number sorts before a non-number, and two non-numbers compare equal, which lets stable_sort
    // keep them in the store's order. Example: {"10", "x", "2"} becomes {"2", "10", "x"}.
    std::stable_sort(nazwy.begin(), nazwy.end(), [](const QString& a, const QString& b) {
        bool okA = false;
        bool okB = false;
        const qlonglong na = a.toLongLong(&okA);
        const qlonglong nb = b.toLongLong(&okB);
        if (okA && okB)
            return na < nb;
        return okA && !okB;
    });
    return nazwy;
}

QStringList podklucze(const QString& sciezka)
{
    QStringList nazwy;
    // A failed enumeration gives an empty list, so a missing filter reads as having no conditions
    // and a missing section as having no filters.
    if (!RegEnumKeys(sciezka, nazwy))
        return {};
    nazwy.removeLast(); // the spare element
    return nazwy;
}

// The first condition opens the group with " And ( " and its own logical operator is dropped; each
// later condition is preceded by its And or Or. Example: a = 1 (Or) then b > 2 (Or) gives " And (
// a = 1 Or b > 2", and the caller adds the closing " )".
void dopisz(QString& tekst, const WarunekFiltra& w, bool pierwszy)
{
    if (pierwszy)
        tekst += QStringLiteral(" And ( ");
    else
        tekst += QLatin1Char(' ') + w.OperatorLogiczny + QLatin1Char(' ');
    tekst += w.Pole + QLatin1Char(' ') + w.OperatorPorownania + QLatin1Char(' ') + w.Wartosc;
}

} // namespace

const QStringList& FiltrOperatory()
{
    // The list is built once and shared. WarunekPoprawny tests membership against it, so a stored
    // condition whose operator is not listed here is refused.
    static const QStringList ops = {
        QStringLiteral("="),        QStringLiteral(">"),           QStringLiteral(">="),
        QStringLiteral("<"),        QStringLiteral("<="),          QStringLiteral("<>"),
        QStringLiteral("Is Null"),  QStringLiteral("Is Not Null"), QStringLiteral("LIKE"),
        QStringLiteral("NOT LIKE"), QStringLiteral("> Date()"),    QStringLiteral("= Date()"),
        QStringLiteral("< Date()")};
    return ops;
}

QString OperatorOpis(const QString& op)
{
    // Operators without an entry, such as "=" or "<>", come back unchanged through the default of
    // value().
    static const QHash<QString, QString> opisy = {
        {QStringLiteral("Is Null"), QStringLiteral("pusta")},
        {QStringLiteral("Is Not Null"), QStringLiteral("niepusta")},
        {QStringLiteral("LIKE"), QStringLiteral("podobna do")},
        {QStringLiteral("NOT LIKE"), QStringLiteral("niepodobna do")},
        {QStringLiteral("> Date()"), QStringLiteral("> dzisiaj")},
        {QStringLiteral("= Date()"), QStringLiteral("= dzisiaj")},
        {QStringLiteral("< Date()"), QStringLiteral("< dzisiaj")}};
    return opisy.value(op, op);
}

QString WartoscOpis(const QString& wartosc)
{
    // For a date, "DateValue('d')" loses its first 10 characters ("DateValue("), and then every
    // ')' and apostrophe, leaving d.
    if (wartosc == QLatin1String("True"))
        return QStringLiteral("Tak");
    if (wartosc == QLatin1String("False"))
        return QStringLiteral("Nie");
    QString w = wartosc;
    if (w.startsWith(QLatin1String("DateValue("))) {
        w.remove(0, 10);
        w.remove(QLatin1Char(')'));
        w.remove(QLatin1Char('\''));
        return w;
    }
    // For a LIKE value "'*abc*'", the asterisk at index 1 goes first, giving "'abc*'", and then
    // the one before the closing apostrophe, giving "'abc'"; the apostrophes stay. The size check
    // keeps a two-character "*'" intact.
    if (w.startsWith(QLatin1String("'*")))
        w.remove(1, 1);
    if (w.endsWith(QLatin1String("*'")) && w.size() >= 3)
        w.remove(w.size() - 2, 1);
    return w;
}

bool OperatorBezWartosci(const QString& op)
{
    // The "Is " prefix and the "Date()" suffix together match exactly the five value-less
    // operators of FiltrOperatory.
    return op.startsWith(QLatin1String("Is ")) || op.endsWith(QLatin1String("Date()"));
}

QString FiltrySekcjaKlucz(const QString& sekcja)
{
    // The section name and the filter name each pass through RegKeyName before being joined with
    // backslashes.
    return SuiteKey + QStringLiteral("\\Filtry\\") + RegKeyName(sekcja);
}

QString FiltrKlucz(const QString& sekcja, const QString& nazwa)
{
    return FiltrySekcjaKlucz(sekcja) + QLatin1Char('\\') + RegKeyName(nazwa);
}

QStringList FiltryNazwy(const QString& sekcja)
{
    return podklucze(FiltrySekcjaKlucz(sekcja));
}

// Names are compared under SettingsStore::foldName, the same folding the save uses. The stored
// spelling is returned, so the editor can name the existing filter when it asks before replacing
// it.
QString FiltrNazwaIstniejaca(const QString& sekcja, const QString& nazwa)
{
    for (const QString& n : FiltryNazwy(sekcja)) {
        if (SettingsStore::foldName(n) == SettingsStore::foldName(nazwa))
            return n;
    }
    return QString();
}

namespace {

// A field expression stored by an earlier version, read as the list names that column now (the item value is
// computed exactly since).
QString PoleBiezace(const QString& pole)
{
    // simplified() collapses inner whitespace, and the comparison ignores letter case. Without
    // this mapping, a condition stored with the old expression would fail WarunekPoprawny, because
    // the window's fields no longer contain it.
    if (pole.simplified().compare(QLatin1String("kvkar.ilosc * kvkar.cenazak"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("curmul(kvkar.ilosc, kvkar.cenazak)");
    return pole;
}

} // namespace

// Every subkey becomes a condition whatever it holds. A missing value reads as an empty string and
// is left for WarunekPoprawny to refuse.
QList<WarunekFiltra> FiltrWarunki(const QString& sekcja, const QString& nazwa)
{
    const QString klucz = FiltrKlucz(sekcja, nazwa);
    QList<WarunekFiltra> warunki;
    // The numeric order matters because the first condition of a group loses its logical operator
    // in the query text.
    for (const QString& nr : numerycznie(podklucze(klucz))) {
        const QString k = klucz + QLatin1Char('\\') + RegKeyName(nr);
        WarunekFiltra w;
        w.Kolumna = RegRead(k, Kolumna, QString());
        w.OperatorPorownania = RegRead(k, OpPor, QString());
        w.OperatorOpisowy = RegRead(k, OpOpis, QString());
        w.Wartosc = RegRead(k, Wartosc, QString());
        w.Pole = PoleBiezace(RegRead(k, Pole, QString()));
        w.OperatorLogiczny = RegRead(k, OpLog, QString());
        warunki << w;
    }
    return warunki;
}

bool WarunekPoprawny(const WarunekFiltra& w, const QStringList& pola)
{
    if (!pola.contains(w.Pole, Qt::CaseInsensitive) || !FiltrOperatory().contains(w.OperatorPorownania))
        return false;
    if (w.OperatorLogiczny != QLatin1String("And") && w.OperatorLogiczny != QLatin1String("Or"))
        return false;
    if (OperatorBezWartosci(w.OperatorPorownania))
        return w.Wartosc.isEmpty();
    if (w.Wartosc.isEmpty())
        return false;
    // The value must read as exactly one literal after this field and operator.
    const QString poczatek = QStringLiteral(" And ( ") + w.Pole + QLatin1Char(' ') + w.OperatorPorownania;
    // The condition is bound as a whole group, " And ( pole op wartosc )", with only its own field
    // allowed. When no binding comes back, the condition is refused.
    const std::optional<KarFiltrWiazany> wiazany =
        KarFiltrWiaz(poczatek + QLatin1Char(' ') + w.Wartosc + QStringLiteral(" )"), QStringList{w.Pole});
    if (!wiazany)
        return false;
    // The bound SQL must equal the same head followed by exactly one of these four: a plain
    // placeholder, a DateValue placeholder, True or False, compared ignoring case. Any other bound
    // text matches none of them and the condition is refused.
    static const QStringList jedna = {QStringLiteral("?"), QStringLiteral("DateValue(?)"),
                                      QStringLiteral("True"), QStringLiteral("False")};
    for (const QString& l : jedna) {
        if (wiazany->sql.compare(poczatek + QLatin1Char(' ') + l + QStringLiteral(" )"),
                                 Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FiltrTeksty FiltrTekstyBuduj(const QList<WarunekFiltra>& warunki)
{
    FiltrTeksty t;
    QList<WarunekFiltra> zwykle;
    QList<WarunekFiltra> sumy;
    for (const WarunekFiltra& w : warunki)
        (w.Pole.contains(QLatin1String("sum(")) ? sumy : zwykle) << w;
    // Group 0 fills Query from the ordinary conditions and group 1 fills QueryHaving from the
    // sums. The description is built in the same order, so ordinary conditions are listed first
    // whatever the stored order. Example: [sum(x) > 5, a = 1] gives Query " And ( a = 1 )" and
    // QueryHaving " And ( sum(x) > 5 )".
    for (int grupa = 0; grupa < 2; ++grupa) {
        const QList<WarunekFiltra>& lista = grupa == 0 ? zwykle : sumy;
        QString& tekst = grupa == 0 ? t.Query : t.QueryHaving;
        for (int i = 0; i < lista.size(); ++i) {
            const WarunekFiltra& w = lista.at(i);
            t.opisFiltr += w.Kolumna + QLatin1Char(' ') + w.OperatorOpisowy + QLatin1Char(' ') + w.Wartosc +
                           QStringLiteral("; ");
            dopisz(tekst, w, i == 0);
        }
        if (!lista.isEmpty())
            tekst += QStringLiteral(" )");
    }
    // The replacement runs over the whole description, so " True" after any space becomes " Tak",
    // inside a column caption too.
    t.opisFiltr.replace(QStringLiteral(" True"), QStringLiteral(" Tak"));
    t.opisFiltr.replace(QStringLiteral(" False"), QStringLiteral(" Nie"));
    return t;
}

void FiltrZapiszWarunki(const QString& sekcja, const QString& stara, const QString& nowa,
                        const QList<WarunekFiltra>& warunki)
{
    const QString sekcjaKlucz = FiltrySekcjaKlucz(sekcja);
    // Only an existing filter is deleted. A failed deletion throws out of the transaction callback
    // with DzError.
    const auto usun = [&](const QString& nazwa) {
        if (RegKeyExists(FiltrKlucz(sekcja, nazwa)) && !RegKeyDeleteTree(sekcjaKlucz, nazwa))
            throw DzError(jet::ErrInvalidOperation,
                          QStringLiteral("Nie można usunąć filtra: ") + nazwa + QLatin1Char('.'),
                          QStringLiteral("FiltrZapisz"));
    };
    SettingsStore::instance().transaction([&] {
        // The target name is removed before writing, so a longer old filter of that name cannot
        // leave higher-numbered subkeys mixed in with the new conditions.
        usun(nowa);
        const QString klucz = FiltrKlucz(sekcja, nowa);
        RegKeyCreate(klucz);
        for (int p = 0; p < warunki.size(); ++p) {
            const WarunekFiltra& w = warunki.at(p);
            // Subkeys are numbered from 1 in list order: the third condition goes to "<filter>\3".
            const QString k = klucz + QLatin1Char('\\') + QString::number(p + 1);
            RegSave(k, Kolumna, w.Kolumna);
            RegSave(k, OpPor, w.OperatorPorownania);
            RegSave(k, OpOpis, OperatorOpis(w.OperatorPorownania));
            RegSave(k, Wartosc, w.Wartosc);
            RegSave(k, Pole, w.Pole);
            RegSave(k, OpLog, w.OperatorLogiczny);
        }
        // A key that is still missing after the writes is treated as a failed save and throws.
        if (!RegKeyExists(klucz))
            throw DzError(jet::ErrInvalidOperation,
                          QStringLiteral("Nie można zapisać filtra: ") + nowa + QLatin1Char('.'),
                          QStringLiteral("FiltrZapisz"));
        // The old name is removed last, and only when it differs after folding. A rename that
        // changes letter case alone therefore keeps the filter that was just written.
        if (!stara.isEmpty() && SettingsStore::foldName(stara) != SettingsStore::foldName(nowa))
            usun(stara);
    });
}

// The result of RegKeyDeleteTree is returned as it is.
bool FiltrUsun(const QString& sekcja, const QString& nazwa)
{
    return RegKeyDeleteTree(FiltrySekcjaKlucz(sekcja), nazwa);
}
