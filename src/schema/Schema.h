#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <vector>

// The structure of a database of the suite as this program uses it: every table and field with the
// structure version that brought it in. The creator makes a new database from it and the upgrade adds
// what an older database lacks.

// A structure version: major and minor number, compared as the pair.
struct SchemaWersja
{
    int Major = 0;
    int Minor = 0;

    auto operator<=>(const SchemaWersja&) const = default;
    QString tekst() const { return QStringLiteral("%1.%2").arg(Major).arg(Minor); }
};

// The structure version this program expects and the creator makes (dbprg.VerMajor, dbprg.VerMinor).
inline constexpr SchemaWersja SchemaWersjaProgramu{2, 4};

// The oldest structure the creator can make and the upgrade knows.
inline constexpr SchemaWersja SchemaWersjaPoczatkowa{2, 0};

// This program's code in dbprg.Indprg and dbupr.Indprg, and its name in dbprg.Nazwa.
QString SchemaProgramKod();
QString SchemaProgramNazwa();

// Field types by their DAO numbers.
enum class SchemaTyp {
    Bool = 1,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Double = 7,
    Date = 8,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};

struct SchemaPole
{
    QString Nazwa;
    SchemaTyp Typ = SchemaTyp::Text;
    int Rozmiar = 0;         // characters of a Text field
    bool Wymagane = false;   // Required
    bool PustyTekst = false; // AllowZeroLength
    bool Autonumer = false;  // AutoNumber key
    QString Opis;            // ValidationText: the field's name in messages
    SchemaWersja Wersja;     // the structure that brought the field in
};

// A further index of a table (the primary key is given by SchemaTabela::Klucz).
struct SchemaIndeks
{
    QString Nazwa;
    QStringList Pola;
    SchemaWersja Wersja;
};

struct SchemaTabela
{
    QString Nazwa;
    std::vector<SchemaPole> Pola; // in table order
    QStringList Klucz;            // primary key fields; empty: none
    std::vector<SchemaIndeks> Indeksy;
    SchemaWersja Wersja; // the structure that brought the table in
};

// Every table of the structure, each with all its fields of every version.
const std::vector<SchemaTabela>& SchemaTabele();

// The table of that name (letter case ignored), or nullptr.
const SchemaTabela* SchemaTabelaZnajdz(const QString& nazwa);

// The versions that brought something in, oldest first, ending with SchemaWersjaProgramu.
std::vector<SchemaWersja> SchemaWersje();
