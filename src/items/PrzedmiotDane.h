#pragma once

#include "PrzedmiotyWspolne.h"
#include "ZrodloDane.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// One item as the card edits it; Null values as invalid QVariants (and empty texts).
struct PrzedmiotDane
{
    qint32 Indkvi = 0; // 0 for a new item
    qint32 Indrkv = 0; // an existing item's register; a new item takes the current one
    QString Nazwa;
    QVariant Indskv;
    QVariant Parent;
    QVariant Indgkv;
    QVariant Indpra;
    QVariant Ilosc;
    QVariant Indjed;
    QVariant Cenazak;
    QString Numkvi;
    QString Numser;
    QString Numkat;
    QDate Data;
    QDate Datazak;
    QString Uwagi;
    bool Srodek = false;
    QString Indoso; // who saved the row, as read; a save writes the current user
};

// The item's row; false when it is gone. Errors pass to the caller.
bool PrzedmiotOdczytaj(qint32 indkvi, PrzedmiotDane& dane);

// The name of another item (any register) that carries the register number; empty when none does. The
// number goes to the database as a bound value.
QString PrzedmiotNumerZajety(const QString& numkvi, qint32 indkvi);

enum class KartaWynik {
    Zapisany,
    Odmowa,          // the user may only view the item's register
    BlednaStruktura, // the parent fails the structure test
    Wymagane,        // a required field is empty (the message says which)
    BrakPrzedmiotu,  // the edited item was deleted meanwhile
    NieWlasny,       // the user may change only his own records and the item, the set it joins or a
                     // component that follows it to another owner was saved by another user
};

// Writes the item and its attachments in one transaction: a new item in the current register, an
// existing one kept in its own register. Miesiac and Rok follow Datazak (0 and 0 without it), Indoso is
// the current user. An owner changed on an existing set moves its components with it. The attachments
// of the owner ("KVKAR", register, key, 0) are replaced by the list. On success dane.Indkvi and
// dane.Indrkv hold the row's key and register; komunikat takes RstCheck's message for Wymagane. Errors
// roll back and pass to the caller.
KartaWynik PrzedmiotZapisz(PrzedmiotDane& dane, const QList<ZrodloWiersz>& zalaczniki,
                           QString* komunikat = nullptr);

// The items a save of the existing item by PrzedmiotZapisz may change, read before it: the item, then its
// components, which follow it to another owner.
QList<qint32> PrzedmiotZapiszKlucze(qint32 indkvi);

// The owner of an item's attachments.
ZrodloWlasciciel PrzedmiotZrodla(qint32 indrkv, qint32 indkvi);
