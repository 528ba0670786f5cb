#include "PrzedmiotNumer.h"

#include "DzError.h"
#include "ModPrgNumer.h"
#include "ModSysBaza.h"
#include "NumerSzablon.h"
#include "RejestrBiezacy.h"

#include <QList>

#include <cmath>
#include <limits>

namespace {

const QString Blad = QStringLiteral("?");

// Counters of 32 bits; a number beyond them counts 0, as NumerLicznikOdczyt gives.
constexpr double LicznikGranica = 2147483647.5;

} // namespace

namespace {

// The counter as the template places it, without the 32-bit guard.
QString licznikSurowy(const QString& szablon, const QString& pole, QList<jet::Value>& parametry)
{
    const NumerSzablonCzesci c = NumerSzablonCzytaj(szablon);
    const qsizetype k = c.komponenty.indexOf(QStringLiteral("Numer"));
    if (k < 0)
        return QStringLiteral("IIf(IsNull(%1), Null, 0)").arg(pole);
    if (k == 0)
        return QStringLiteral("Val(%1)").arg(pole);
    // The position of the k-th separator: each search starts after the one before (none found: 0).
    QString pozycja = QStringLiteral("0");
    for (qsizetype i = 0; i < k; ++i)
        pozycja = QStringLiteral("InStr(%1 + 1, %2, ?)").arg(pozycja, pole);
    // The position stands twice; each standing takes its k separators.
    for (qsizetype i = 0; i < 2 * k; ++i)
        parametry << QString(c.separator);
    return QStringLiteral("IIf(%1 = 0, 0, Val(Mid(%2, %1 + 1)))").arg(pozycja, pole);
}

} // namespace

QString NumerLicznikSql(const QString& szablon, const QString& pole, QList<jet::Value>& parametry)
{
    QList<jet::Value> p;
    const QString surowy = licznikSurowy(szablon, pole, p);
    parametry << p << p;
    return QStringLiteral("IIf(%1 >= %2, 0, %1)").arg(surowy, QString::number(LicznikGranica, 'f', 1));
}

namespace {

// The highest value of the counter expression over the scope's rows; Null when there is none.
jet::Value najwyzszy(const QString& licznik, QList<jet::Value> p, const QString& zakres,
                     const QList<jet::Value>& zakresParametry)
{
    p << zakresParametry;
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT Max(%1) FROM kvkar WHERE %2").arg(licznik, zakres), p, jet::dbOpenSnapshot);
    const jet::Value v = rs.Fields(0).Value();
    rs.Close();
    return v;
}

} // namespace

qint32 NumerOstatniLicznik(const QDate& datazak, qint32 grupa)
{
    try {
        NumerParametry par;
        if (!NumerSzablonOdczyt(QStringLiteral("swrkv"), RejestrBiezacy.Indrkv, par))
            return 0;
        const int rok = datazak.isValid() ? datazak.year() : 0;
        QString zakres = QStringLiteral("indrkv = ?");
        QList<jet::Value> zp{RejestrBiezacy.Indrkv};
        if (par.NumMiesieczna) {
            const int miesiac = datazak.isValid() ? datazak.month() : 0;
            if (miesiac < 1)
                return 0;
            zakres += QStringLiteral(" And Miesiac = ? And Rok = ?");
            zp << miesiac << rok;
        } else if (par.NumGrupa) {
            if (grupa < 1)
                return 0;
            zakres += QStringLiteral(" And Indgkv = ?");
            zp << grupa;
        } else {
            zakres += QStringLiteral(" And Rok = ?");
            zp << rok;
        }
        // The counter is read once per row; only a number beyond 32 bits, which counts 0, needs the
        // guarded reading.
        QList<jet::Value> p;
        const QString surowy = licznikSurowy(par.NumSzablon, QStringLiteral("numkvi"), p);
        jet::Value wynik = najwyzszy(surowy, p, zakres, zp);
        if (!wynik.isNull() && wynik.toDouble() >= LicznikGranica) {
            p.clear();
            wynik = najwyzszy(NumerLicznikSql(par.NumSzablon, QStringLiteral("numkvi"), p), p, zakres, zp);
        }
        if (wynik.isNull())
            return 0;
        return qint32(std::max(0.0, std::nearbyint(wynik.toDouble())));
    } catch (...) {
        ErrIgnore("a scope that cannot be read counts as empty; the number is checked at the save");
        return 0;
    }
}

NumerNowyWynik NumerNowy(const QDate& datazak, qint32 grupa)
{
    try {
        NumerParametry par;
        if (!datazak.isValid() || !NumerSzablonOdczyt(QStringLiteral("swrkv"), RejestrBiezacy.Indrkv, par))
            return {Blad, false};
        if (!par.NumAuto)
            return {QString(), true};
        const qint64 licznik = qint64(NumerOstatniLicznik(datazak, grupa)) + 1;
        if (licznik > std::numeric_limits<qint16>::max())
            return {Blad, false};
        const QString numer =
            NumberUtworz(qint32(licznik), datazak, RejestrBiezacy.Indrkv, std::max(grupa, 0), par.NumSzablon);
        return {numer, !numer.startsWith(Blad)};
    } catch (...) {
        ErrIgnore("a number that cannot be composed is shown as \"?\" and asked about at the save");
        return {Blad, false};
    }
}
