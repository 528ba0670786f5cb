#pragma once

#include "DzError.h"

#include <QList>
#include <QString>
#include <optional>

// The definition of the editor's insert-field menus: entries separated by ";" (a ";" at the very end adds
// none), each its kind character, one separator character of any value, and its name. Kind '0' is a
// group heading, '1' to '7' a field of that group, any other a field listed only in the toolbar's list.
struct RichPole
{
    QChar rodzaj;
    QString nazwa;

    // The text the field inserts, and its key in the toolbar's list.
    QString Tekst() const { return QStringLiteral("@") + nazwa; }
    // The group of a field (1 to 7), 0 for a heading, -1 for a field of no group.
    int Grupa() const;
};

// The error numbers of a definition that cannot be taken.
constexpr long ErrRichWpisZaKrotki = 5;        // an entry shorter than two characters
constexpr long ErrRichKluczPowtorzony = 35602; // a name already in the list

struct RichPolaWynik
{
    QList<RichPole> pola;        // the entries up to the first that cannot be taken
    std::optional<DzError> blad; // why the rest was not taken
};

// Reads a definition. Names compare as the list's keys do, ignoring letter case.
RichPolaWynik RichPolaCzytaj(const QString& definicja);
