#pragma once

#include "jet/sql/Value.h"

#include <QDate>
#include <QString>

// The automatic register number of a new item of the current register.

struct NumerNowyWynik
{
    QString Numer;         // the number to show; "?" or a marker ("? - Błędna grupa", ...) when it failed
    bool Poprawny = false; // false for "?" and the markers: never to be saved without the user's word
};

// The next number for an item purchased on datazak (invalid: none) in group grupa (0: none): the highest
// counter of the register's numbering scope (month, group or year) plus one, composed by the register's
// template. An empty, valid number when the register does not number automatically; "?" without a
// purchase date, without a template, with a counter above 32767, or after any failure (not reported).
NumerNowyWynik NumerNowy(const QDate& datazak, qint32 grupa);

// The highest counter in the current register's numbering scope for the purchase date and group, read
// with one aggregate query; 0 when there is none or when it cannot be read.
qint32 NumerOstatniLicznik(const QDate& datazak, qint32 grupa);

// The SQL expression (Jet dialect) giving the counter of the register number in the column pole by the
// template, as NumerLicznikOdczyt reads it before rounding: Null for a Null number, 0 for a number beyond
// 32 bits. Its '?' take the values appended to parametry, in order.
QString NumerLicznikSql(const QString& szablon, const QString& pole, QList<jet::Value>& parametry);
