#include "PrzedmiotNumer.h"

#include "DzError.h"
#include "ModPrgNumer.h"
#include "ModSysBaza.h"
#include "NumerSzablon.h"
#include "RejestrBiezacy.h"
#include "jet/changes/JetChanges.h"

#include <QList>
#include <QStringList>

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

// The highest counter of a scope's rows and a row that holds it.
struct Najwyzszy
{
    jet::Value licznik; // Null: no row has a counter
    qint64 wiersz = 0;
};

// A row with the highest value of the counter expression over the scope's rows, or over those of them
// among the rows given; a Null counter when there is none.
Najwyzszy najwyzszyWiersz(const QString& licznik, QList<jet::Value> p, const QString& zakres,
                          const QList<jet::Value>& zakresParametry, const QList<qint64>* wsrod)
{
    p << zakresParametry;
    QString warunek = zakres;
    if (wsrod) {
        QStringList znaki;
        for (qint64 w : *wsrod) {
            znaki << QStringLiteral("?");
            p << jet::Value(w);
        }
        warunek += QStringLiteral(" And indkvi In (%1)").arg(znaki.join(u", "));
    }
    jet::Recordset rs = BazaDatabase.OpenRecordset(
        QStringLiteral("SELECT TOP 1 indkvi, %1 FROM kvkar WHERE %2 ORDER BY 2 DESC").arg(licznik, warunek),
        p, jet::dbOpenSnapshot);
    Najwyzszy n;
    if (!rs.Eof()) {
        n.licznik = rs.Fields(1).Value();
        if (!n.licznik.isNull())
            n.wiersz = rs.Fields(0).Value().toLongLong();
    }
    rs.Close();
    return n;
}

// The same with the counter as NumerLicznikOdczyt reads it: the counter is read once per row, only a
// number beyond 32 bits, which counts 0, needs the guarded reading.
Najwyzszy najwyzszy(const QString& szablon, const QString& zakres, const QList<jet::Value>& zp,
                    const QList<qint64>* wsrod = nullptr)
{
    QList<jet::Value> p;
    const QString surowy = licznikSurowy(szablon, QStringLiteral("numkvi"), p);
    Najwyzszy n = najwyzszyWiersz(surowy, p, zakres, zp, wsrod);
    if (!n.licznik.isNull() && n.licznik.toDouble() >= LicznikGranica) {
        p.clear();
        n = najwyzszyWiersz(NumerLicznikSql(szablon, QStringLiteral("numkvi"), p), p, zakres, zp, wsrod);
    }
    return n;
}

bool nizszy(const Najwyzszy& a, const Najwyzszy& b)
{
    return !b.licznik.isNull() && (a.licznik.isNull() || a.licznik.toDouble() < b.licznik.toDouble());
}

// The highest counters last read, by register, scope and template, each with the point of the register's
// history it was true at. Read again only when the rows changed in a way the connection cannot tell row by
// row, or when the row holding it changed to a lower one; rows written since are read by their keys.
struct Pamiec
{
    QString klucz;
    jet::ChangeMark znak;
    Najwyzszy wynik;
};

QList<Pamiec>& pamiec()
{
    static QList<Pamiec> p;
    return p;
}

constexpr qsizetype PamiecZakresow = 16;
// Rows written since are read in sets of at most this many keys.
constexpr qsizetype WierszeNaRaz = 256;

Najwyzszy najwyzszyPamietany(const QString& szablon, const QString& zakres, const QList<jet::Value>& zp)
{
    QString klucz = szablon + u'\n' + zakres;
    for (const jet::Value& v : zp)
        klucz += u'\n' + v.toString();
    QList<Pamiec>& lista = pamiec();
    qsizetype i = 0;
    while (i < lista.size() && lista[i].klucz != klucz)
        ++i;
    Pamiec p{klucz, {}, {}};
    bool znany = false;
    if (i < lista.size()) {
        p = lista.takeAt(i);
        const jet::TableChanges zmiany = jet::ChangesSince(BazaDatabase, QStringLiteral("kvkar"), p.znak);
        p.znak = zmiany.now;
        znany = zmiany.known;
        for (qsizetype od = 0; znany && od < zmiany.rows.size(); od += WierszeNaRaz) {
            const QList<qint64> czesc = zmiany.rows.mid(od, WierszeNaRaz);
            const Najwyzszy n = najwyzszy(szablon, zakres, zp, &czesc);
            if (!nizszy(n, p.wynik))
                p.wynik = n;
            else if (czesc.contains(p.wynik.wiersz))
                znany = false; // the row that held it is lower now or gone: the others are not known
        }
    } else {
        p.znak = jet::MarkChanges(BazaDatabase);
    }
    if (!znany)
        p.wynik = najwyzszy(szablon, zakres, zp);
    lista.append(p);
    if (lista.size() > PamiecZakresow)
        lista.removeFirst();
    return p.wynik;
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
        const jet::Value wynik = najwyzszyPamietany(par.NumSzablon, zakres, zp).licznik;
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
