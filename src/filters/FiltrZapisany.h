#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The stored filters of list windows: one key per filter under "Filtry\<section>", one subkey per
// condition ("1", "2", ...) holding the six values of a condition. Names from the user are always one key.

// One condition of a stored filter.
struct WarunekFiltra
{
    QString Kolumna;            // the column caption
    QString Pole;               // the column's field expression, lower case, no alias
    QString OperatorPorownania; // one of FiltrOperatory()
    QString OperatorOpisowy;    // its display text
    QString Wartosc;            // an SQL literal (or empty for the operators without a value)
    QString OperatorLogiczny;   // "And" or "Or"
};

// The Query, QueryHaving and description a list window receives for a filter.
struct FiltrTeksty
{
    QString Query;
    QString QueryHaving;
    QString opisFiltr;
};

// The thirteen comparison operators in their SQL form.
const QStringList& FiltrOperatory();
// The display text of an operator ("Is Null" -> "pusta", ...); others unchanged.
QString OperatorOpis(const QString& op);
// The display text of a stored value: "True" -> "Tak", "False" -> "Nie", DateValue('d') -> d, a text loses
// the asterisks next to its apostrophes.
QString WartoscOpis(const QString& wartosc);
// True for "Is Null", "Is Not Null" and the three Date() forms, which take no value.
bool OperatorBezWartosci(const QString& op);

// "<suite>\Filtry\<section>" and that path + "\" + the filter's name as one key.
QString FiltrySekcjaKlucz(const QString& sekcja);
QString FiltrKlucz(const QString& sekcja, const QString& nazwa);

// The names of the stored filters of a section, in the store's order (empty when there are none).
QStringList FiltryNazwy(const QString& sekcja);
// The stored name of a filter whose name equals nazwa ignoring letter case; empty when there is none.
QString FiltrNazwaIstniejaca(const QString& sekcja, const QString& nazwa);

// The conditions of a stored filter in the numeric order of their subkeys (1, 2, ..., 10).
QList<WarunekFiltra> FiltrWarunki(const QString& sekcja, const QString& nazwa);

// Checks a condition read from the store against the fields of its window: the field is one of pola, the
// operator one of the thirteen, the logical operator And or Or, the value a literal of the value grammar
// (none for the operators without a value).
bool WarunekPoprawny(const WarunekFiltra& w, const QStringList& pola);

// Builds the three texts: conditions whose field holds "sum(" go to QueryHaving, the others to Query,
// each group " And ( a op v Or b op v ... )"; the description lists the Query group and then the other,
// " True" and " False" read " Tak" and " Nie".
FiltrTeksty FiltrTekstyBuduj(const QList<WarunekFiltra>& warunki);

// Writes a filter under nowa as a whole, in one step of the store: a filter of that name (any letter case)
// is replaced, the conditions numbered from 1; then the filter stara (an edited filter's old name, may be
// empty) is removed. Throws DzError when the store fails; nothing is changed then.
void FiltrZapiszWarunki(const QString& sekcja, const QString& stara, const QString& nowa,
                        const QList<WarunekFiltra>& warunki);
// Deletes a filter with its conditions; false when it could not be deleted.
bool FiltrUsun(const QString& sekcja, const QString& nazwa);
