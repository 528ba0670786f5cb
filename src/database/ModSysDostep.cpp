/*
 * Reads and builds the two stored list texts of a user's access to a register table. DostepWpisy
 * is the one parser: DostepWybor uses it to find one register's choice, DostepZloz turns grid rows
 * back into list texts, and DostepOdczytaj reads a stored pair from the database parameters.
 */
#include "ModSysDostep.h"

#include "ModSysBaza.h"
#include "ModSysUzytkownicy.h"

#include <QRegularExpression>

QList<DostepWpis> DostepWpisy(const QString& lista, bool litery, QStringList* bledne)
{
    // Only a lowercase "e" or "p" matches, so "3E," goes to bledne; a leading minus is accepted.
    static const QRegularExpression zLitera(QStringLiteral("^\\s*(-?[0-9]+)\\s*([ep])\\s*$"));
    static const QRegularExpression bezLitery(QStringLiteral("^\\s*(-?[0-9]+)\\s*$"));
    QList<DostepWpis> wynik;
    QStringList wpisy = lista.split(QLatin1Char(','));
    // The list closes with a comma; a list written without it still counts its last entry.
    if (!wpisy.isEmpty() && wpisy.last().trimmed().isEmpty())
        wpisy.removeLast();
    for (const QString& wpis : wpisy) {
        const QRegularExpressionMatch m = (litery ? zLitera : bezLitery).match(wpis);
        bool ok = false;
        // toInt also sets ok false for a number outside qint32, so such an entry is treated as
        // malformed.
        const qint32 numer = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        if (ok)
            wynik.append({numer, litery ? m.captured(2) : QString()});
        else if (bledne)
            bledne->append(wpis);
    }
    return wynik;
}

QString DostepWybor(const QString& dostep, const QString& wykluczenia, qint32 numer)
{
    bool podglad = false;
    // The whole access list is scanned: an "e" returns at once, a "p" is only remembered, so
    // "7p,7e," gives edit.
    for (const DostepWpis& w : DostepWpisy(dostep, true)) {
        if (w.numer != numer)
            continue;
        if (w.wybor == Dostep::Edycja)
            return Dostep::Edycja;
        podglad = true;
    }
    if (podglad)
        return Dostep::Podglad;
    // The exclusion list is read only when the access list does not name the register.
    for (const DostepWpis& w : DostepWpisy(wykluczenia, false))
        if (w.numer == numer)
            return Dostep::Brak;
    return QString();
}

QList<DostepListy> DostepZloz(const QList<DostepWiersz>& wiersze)
{
    QList<DostepListy> wynik;
    for (const DostepWiersz& w : wiersze) {
        const QString tabela = w.grupa.toString();
        // A new pair starts whenever the table differs from the previous row's, and rows with no
        // choice still start one. Rows (3,"e",A), (4,"x",A), (9,"",B) give {A, "3e,", "4,"} and
        // {B, "", ""}.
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
    // Both texts come from BazaDatabase; a missing parameter reads as "".
    return {tabela, BaseParFind(BazaDatabase, UzytDostepKlucz(indoso, tabela)).value_or(QString()),
            BaseParFind(BazaDatabase, UzytWykluczeniaKlucz(indoso, tabela)).value_or(QString())};
}
