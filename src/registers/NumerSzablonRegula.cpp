/*
 * Checks the component selector values of a number template against the dialogs' rules, and gives
 * the date used for their example numbers.
 */
#include "NumerSzablonRegula.h"

namespace {

// The token of a selector's value: "/Miesiąc" and "Miesiąc" alike.
QString token(const QString& wartosc)
{
    return wartosc.startsWith(u'/') ? wartosc.mid(1) : wartosc;
}

} // namespace

NumerSzablonBlad NumerSzablonSprawdz(const QString& komponent1, const QString& komponent2,
                                     const QString& komponent3, bool miesieczna, bool grupa)
{
    const QString k1 = token(komponent1), k2 = token(komponent2), k3 = token(komponent3);
    const QString numer = QStringLiteral("Numer");
    // The checks run in this order and only the first failure is returned. A template lacking both
    // the counter and the month reports BrakNumeru.
    if (k1 != numer && k2 != numer && k3 != numer)
        return NumerSzablonBlad::BrakNumeru;
    const QString miesiac = QStringLiteral("Miesiąc");
    if (miesieczna && k2 != miesiac && k3 != miesiac)
        return NumerSzablonBlad::BrakMiesiaca;
    const QString grupaToken = QStringLiteral("Grupa");
    if (grupa && k2 != grupaToken && k3 != grupaToken)
        return NumerSzablonBlad::BrakGrupy;
    return NumerSzablonBlad::Brak;
}

bool NumerSzablonMaRok(const QString& komponent1, const QString& komponent2, const QString& komponent3)
{
    for (const QString& k : {komponent1, komponent2, komponent3})
        if (token(k).startsWith(QStringLiteral("Rok[")))
            return true;
    return false;
}

QDate NumerPrzykladNastepnyMiesiac(const QDate& dzis)
{
    // An invalid date gives an invalid date back.
    return dzis.addMonths(1);
}
