#include "RepParametry.h"

#include "DzError.h"
#include "ModSysRegKeys.h"
#include "VbVal.h"
#include "VorListSource.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

bool jest(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The number a remembered text gives: read in the user's number format (thousands separators and a decimal
// comma included), else the number it begins with, a comma taken for the decimal point.
// A text without a leading number gives 0 and clears jest.
double liczbaZTekstu(const QString& text, bool& jest)
{
    bool ok = false;
    const double d = QLocale().toDouble(text.trimmed(), &ok);
    jest = true;
    if (ok)
        return d;
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression poczatek(QStringLiteral("^\\s*[-+]?\\s*(\\d|\\.\\d)"));
    jest = poczatek.match(t).hasMatch();
    return Val(t);
}

} // namespace

void RepParamDodaj(RepParams& params, RepParam p)
{
    p.Tekst.clear();
    params.append(std::move(p));
}

bool RepParamNaLiscie(const RepParam& p, const jet::Value& v)
{
    if (!jest(p.Kontrolka, "COMBO") || !VorListSource::IsFixedList(p.Lista))
        return true;
    const QVariant wartosc = v.toVariant();
    for (const VorEntry& e : VorListSource::ParseFixedList(p.Lista))
        if (VorListSource::ValuesEqual(e.value, wartosc))
            return true;
    return false;
}

jet::Value RepParamPrzywroc(const RepParam& p, const QString& zapisany)
{
    if (zapisany.isEmpty())
        return p.Wartosc;
    // A choice from a fixed list takes only what the list offers: a sort column or direction that came
    // from elsewhere, or a word where a number is due, falls back to the default.
    const bool lista = jest(p.Kontrolka, "COMBO") && VorListSource::IsFixedList(p.Lista);
    jet::Value v(zapisany);
    if (jest(p.Typ, "NUMBER")) {
        bool liczba = false;
        v = jet::Value(liczbaZTekstu(zapisany, liczba));
        if (!liczba && lista)
            return p.Wartosc;
    }
    return RepParamNaLiscie(p, v) ? v : p.Wartosc;
}

QString RepParamTekstZapisu(const jet::Value& v)
{
    if (v.isNothing())
        return QString();
    if (v.kind() == jet::Value::Kind::Double)
        return QLocale().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.kind() == jet::Value::Kind::Int)
        return QLocale().toString(v.toLongLong());
    return v.toString();
}

QString RepParamTekst(const RepParam& p)
{
    if (!p.Tekst.isEmpty() || p.Wartosc.isNothing())
        return p.Tekst;
    return p.Wartosc.toString();
}

void RepParamOdczyt(RepParams& params, IRepParamSiatka& siatka, const QString& caption)
{
    for (RepParam& p : params) {
        if (p.Pamietaj)
            IgnoreErrors("a value that cannot be restored leaves the declared default",
                         [&] { p.Wartosc = RepParamPrzywroc(p, RegReportKeyRead(caption, p.Nazwa)); });
        IgnoreErrors("a row that cannot be added is left out, the others still follow",
                     [&] { siatka.DodajWiersz(p); });
    }
}

void RepParamPobierz(RepParams& params, IRepParamSiatka& siatka)
{
    const int biezacy = siatka.Wiersz();
    for (int i = 0; i < params.size(); ++i) {
        siatka.UstawWiersz(i + 1);
        params[i].Wartosc = jet::Value::fromVariant(siatka.Wartosc());
        params[i].Tekst = siatka.Tekst();
    }
    siatka.UstawWiersz(biezacy);
    siatka.UstawWiersz(0);
}

void RepParamZapisz(RepParams& params, IRepParamSiatka& siatka, const QString& caption)
{
    RepParamPobierz(params, siatka);
    for (const RepParam& p : params)
        if (p.Pamietaj)
            RepReportKeySave(caption, p.Nazwa, RepParamTekstZapisu(p.Wartosc));
}
