#pragma once

#include "Currency.h"
#include "jet/dao/Database.h"
#include "jet/sql/Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The query of the item list "Przedmioty" without widgets: its columns, its source, the condition of its
// quick filters and the sums over the rows it shows.

// The SELECT list, one item per grid column. The owner column names the employee, "[Magazyn]" for owner
// 0 or "[Kosz]" for an owner below 0, in one expression, so a stored filter on it works for every owner.
QStringList PrzedmiotyPola();

// The fields a stored filter may test: the SELECT list in lower case without aliases, the owner column
// by its name Nazpra (the query's WHERE sees the result column's name).
QStringList PrzedmiotyPolaFiltra();

// " FROM ... WHERE <a term> ": every item, with its group, state and employee joined outside (an item
// without them is listed with empty names). One SELECT over the three kinds of owner (they are disjoint,
// so nothing needs to be merged), which keeps sorting and reading in blocks to the indexes.
QString PrzedmiotyZrodlo();

// The values of the quick filters; a Null selector value means "any".
struct PrzedmiotyFiltr
{
    bool wszystkieRejestry = false;
    qint32 rejestr = 0;
    QList<qint32> wykluczone; // registers the user may not see, left out of "all registers"
    QVariant grupa;
    QString grupaTekst;
    QVariant pracownik; // an employee's key, 0 the warehouse, -1 the bin
    QString pracownikTekst;
    QString nazwa;
    QString numkvi;
    QString numser;
};

// The quick-filter terms (each beginning " AND ") with their description appended to opis.
QString PrzedmiotyWarunek(const PrzedmiotyFiltr& filtr, QString& opis);

// A query counting the rows the list shows under the quick filters alone: it reads the register index
// and the employees, not the items' rows, so a million items are counted at once.
QString PrzedmiotyLiczenie(const PrzedmiotyFiltr& filtr);

// Number of items, total quantity and total value (quantity times price, a Null price adding nothing),
// with the number of items whose quantity is not whole: while there is none the total quantity is exact.
struct PrzedmiotySumy
{
    qint32 liczba = 0;
    double ilosc = 0;
    Currency wartosc;
    qint32 ulamkowe = 0;
};

// The largest item key, which the list's column "Lp." shows, of all registers (0 when there are no items):
// read from the end of the key, whatever the number of items.
qint64 PrzedmiotyKluczNajwiekszy(jet::Database& db);

// The sums over the list's rows: one aggregate over the list's query as a subquery, with the condition's
// bound values.
PrzedmiotySumy PrzedmiotySumyLicz(jet::Database& db, const QString& warunek, const QList<jet::Value>& params);

// The share of the rows with the given keys in those sums, read by key (in portions of bound keys), so
// the cost follows the number of keys, not of the list's rows.
PrzedmiotySumy PrzedmiotySumyKluczy(jet::Database& db, const QString& warunek,
                                    const QList<jet::Value>& params, const QList<qint32>& klucze);

// The sums after rows whose share was przed came to give po: the same totals a new computation over
// every row gives, or nothing when that cannot be known exactly (a quantity not whole, a total past the
// range), and the sums must be computed again.
std::optional<PrzedmiotySumy> PrzedmiotySumyZmien(const PrzedmiotySumy& sumy, const PrzedmiotySumy& przed,
                                                  const PrzedmiotySumy& po);
