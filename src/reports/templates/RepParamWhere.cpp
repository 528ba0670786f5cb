/*
 * Turns the declared report parameters into the pieces of a report query: a condition with '?'
 * markers and bound values, an ORDER BY of column numbers, and a readable filter description. Only
 * values are bound. Column names, table names and operators are written into the SQL text, so each
 * is checked against a pattern or a fixed set first, and a failed check throws. RepParamWhere
 * catches any throw and returns an empty condition with an error description instead.
 */
#include "RepParamWhere.h"

#include "DzError.h"
#include "ModPrgNumer.h"
#include "RepParametry.h"
#include "VbVal.h"
#include "jet/sql/JetErrorNumbers.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

bool jest(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// This throws DzError with ErrInvalidArgument; the catch in RepParamWhere receives it.
[[noreturn]] void blad(const QString& co)
{
    throw DzError(jet::ErrInvalidArgument, co);
}

// The operators a condition may use; the declarations name them, nothing typed reaches them.
void sprawdzOperator(const QString& op)
{
    // The match ignores case, so "like" passes and goes into the SQL text in the case it was
    // written.
    static const QStringList dozwolone{QStringLiteral("="),   QStringLiteral("<>"), QStringLiteral("<"),
                                       QStringLiteral(">"),   QStringLiteral("<="), QStringLiteral(">="),
                                       QStringLiteral("Like")};
    for (const QString& d : dozwolone)
        if (d.compare(op, Qt::CaseInsensitive) == 0)
            return;
    blad(QStringLiteral("Niedozwolony operator warunku: ") + op);
}

// A column name or a qualified one: the declarations name the columns.
void sprawdzPole(const QString& pole)
{
    // This accepts "column" or "table.column" made of letters, digits and underscores. A name with
    // a space, a bracket or a second dot throws.
    static const QRegularExpression nazwa(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!nazwa.match(pole).hasMatch())
        blad(QStringLiteral("Niedozwolona kolumna warunku: ") + pole);
}

jet::Value liczba(const jet::Value& v)
{
    if (v.isNumber())
        return v;
    // A Bool becomes -1 or 0.
    if (v.kind() == jet::Value::Kind::Bool)
        return jet::Value(v.toBool() ? -1 : 0);
    const QString t = v.toString().trimmed();
    bool ok = false;
    // A text the user's locale cannot read is retried with commas as points. If that also fails,
    // it throws ErrTypeMismatch.
    const double d = QLocale().toDouble(t, &ok);
    if (ok)
        return jet::Value(d);
    QString kropka = t;
    kropka.replace(QLatin1Char(','), QLatin1Char('.'));
    const double c = kropka.toDouble(&ok);
    if (!ok)
        throw DzError(jet::ErrTypeMismatch, QStringLiteral("To nie jest liczba: ") + t);
    return jet::Value(c);
}

// "13,8" with "DESC": the first column descends, the others keep their order.
QString kolejnosc(const QString& kolumny, const QString& kierunek)
{
    // For "13, 8" with "DESC" this gives "ORDER BY 13 DESC, 8". split returns at least one
    // element, so lista[0] always exists.
    QStringList lista = kolumny.split(QLatin1Char(','));
    for (QString& k : lista)
        k = k.trimmed();
    if (!kierunek.isEmpty())
        lista[0] += QLatin1Char(' ') + kierunek;
    return QStringLiteral("ORDER BY ") + lista.join(QStringLiteral(", "));
}

} // namespace

RepWarunek RepParamWhere(RepParams& params)
{
    RepWarunek w;
    QStringList warunki;
    QStringList opisy;
    QString kolumny;
    QString kierunek;
    // This tracks the parameter being handled, so the error description can name it.
    const RepParam* biezacy = nullptr;
    try {
        for (RepParam& p : params) {
            biezacy = &p;
            // The default operator is written back into the caller's parameter.
            if (p.Operator.isEmpty())
                p.Operator = QStringLiteral("=");
            // An Empty or Null value, such as the grid's all-entry, adds nothing.
            if (p.Wartosc.isNothing())
                continue;
            if (jest(p.Klauzula, "WHERE")) {
                // The display text goes into the description; for DATE it is also the bound value.
                const QString tekst = RepParamTekst(p);
                QString warunek;
                if (jest(p.Typ, "NUMBER")) {
                    warunek = QStringLiteral("%1 %2 ?").arg(p.Pole, p.Operator);
                    w.params << liczba(p.Wartosc);
                } else if (jest(p.Typ, "TEXT")) {
                    warunek = QStringLiteral("%1 %2 ?").arg(p.Pole, p.Operator);
                    w.params << jet::Value(p.Wartosc.toString());
                } else if (jest(p.Typ, "DATE")) {
                    // DATE binds the display text and lets Jet's DateValue convert it inside the
                    // query.
                    warunek = QStringLiteral("%1 %2 DateValue(?)").arg(p.Pole, p.Operator);
                    w.params << jet::Value(tekst);
                } else if (jest(p.Typ, "NUMDOK")) {
                    QString klucz;
                    if (!NumDokKlucz(p.Tablica, p.PoleKlucza, p.WartoscKlucza, p.Wartosc, klucz))
                        continue;
                    // The table name is checked before it replaces "tablica" in the expression.
                    sprawdzPole(p.Tablica);
                    // The expression joins the year, the month padded to two digits and the number
                    // padded to five. For example, month 3 becomes "03" and number 42 becomes
                    // "00042". This overwrites the caller's Pole.
                    p.Pole = QStringLiteral("Cstr(tablica.Rok) & Right('0' & Cstr(tablica.Miesiac),2) & "
                                            "Right('00000' & Cstr(val(tablica.Numer)),5)")
                                 .replace(QStringLiteral("tablica"), p.Tablica);
                    sprawdzOperator(p.Operator);
                    warunki << QStringLiteral("%1 %2 ?").arg(p.Pole, p.Operator);
                    w.params << jet::Value(klucz);
                    opisy << p.Nazwa + QLatin1Char(' ') + p.Operator + QLatin1Char(' ') + tekst;
                    continue;
                } else {
                    // A type other than these four adds neither a condition nor a bound value.
                    continue;
                }
                // The checks run after the value was appended to w.params; on a throw, the catch
                // clears that list.
                sprawdzPole(p.Pole);
                sprawdzOperator(p.Operator);
                warunki << warunek;
                opisy << p.Nazwa + QLatin1Char(' ') + p.Operator + QLatin1Char(' ') + tekst;
            } else if (jest(p.Klauzula, "ORDER")) {
                const QString v = p.Wartosc.toString();
                static const QRegularExpression numery(QStringLiteral("^\\s*\\d+(\\s*,\\s*\\d+)*\\s*$"));
                // Only a comma-separated list of digits is accepted, and a fixed "LIST" must offer
                // that exact value.
                if (!numery.match(v).hasMatch() || !RepParamNaLiscie(p, p.Wartosc))
                    blad(QStringLiteral("Niedozwolona kolejność: ") + v);
                kolumny = v;
            } else if (jest(p.Klauzula, "SORT")) {
                const QString v = p.Wartosc.toString().trimmed().toUpper();
                if (v != QLatin1String("ASC") && v != QLatin1String("DESC"))
                    blad(QStringLiteral("Niedozwolony porządek: ") + v);
                kierunek = v;
            }
        }
        // A SORT without an ORDER adds no clause. When several ORDER or SORT parameters have a
        // value, the last of each wins.
        if (!kolumny.isEmpty())
            w.order = kolejnosc(kolumny, kierunek);
        w.where = warunki.join(QStringLiteral(" And "));
        w.opis = opisy.join(QStringLiteral("; "));
    } catch (...) {
        ErrIgnore("a faulty parameter leaves the report without conditions and says so in its filter line");
        // A throw in the loop happens before w.order is set, so the report gets neither a
        // condition nor an order.
        w.where.clear();
        w.params.clear();
        w.opis = QStringLiteral("błąd parametru: ") + (biezacy ? biezacy->Nazwa : QString());
    }
    return w;
}
