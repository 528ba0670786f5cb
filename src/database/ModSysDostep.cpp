#include "ModSysDostep.h"

#include "ModSysBaza.h"
#include "ModSysUzytkownicy.h"

QString DostepWybor(const QString& dostep, const QString& wykluczenia, qint32 numer)
{
    const QString n = QLatin1Char(',') + QString::number(numer);
    const QString d = QStringLiteral(" ,") + dostep;
    if (d.contains(n + Dostep::Edycja + QLatin1Char(',')))
        return Dostep::Edycja;
    if (d.contains(n + Dostep::Podglad + QLatin1Char(',')))
        return Dostep::Podglad;
    if ((QStringLiteral(" ,") + wykluczenia).contains(n + QLatin1Char(',')))
        return Dostep::Brak;
    return QString();
}

QList<DostepListy> DostepZloz(const QList<DostepWiersz>& wiersze)
{
    QList<DostepListy> wynik;
    for (const DostepWiersz& w : wiersze) {
        const QString tabela = w.grupa.toString();
        if (wynik.isEmpty() || wynik.last().tabela != tabela)
            wynik.append({tabela, QString(), QString()});
        DostepListy& listy = wynik.last();
        if (w.wybor.isEmpty())
            continue;
        if (w.wybor == Dostep::Brak)
            listy.wykluczenia += QString::number(w.numer) + QLatin1Char(',');
        else
            listy.dostep += QString::number(w.numer) + w.wybor + QLatin1Char(',');
    }
    return wynik;
}

DostepListy DostepOdczytaj(const QString& indoso, const QString& tabela)
{
    return {tabela, BaseParFind(BazaDatabase, UzytDostepKlucz(indoso, tabela)).value_or(QString()),
            BaseParFind(BazaDatabase, UzytWykluczeniaKlucz(indoso, tabela)).value_or(QString())};
}
