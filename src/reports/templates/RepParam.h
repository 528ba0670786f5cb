#pragma once

#include "jet/sql/Value.h"

#include <QList>
#include <QString>
#include <QVariant>

// One report parameter: a row of the print window's parameter grid with what it does to the report.
struct RepParam
{
    bool Pamietaj = false; // remembered in the settings under the print window's caption
    QString Nazwa;         // label, name of the remembered value, first word of its condition's description
    QString Klauzula;   // "WHERE" condition, "ORDER" column list, "SORT" direction, "PARAM" read by the hooks
    QString Kontrolka;  // "COMBO" (choice from Lista) or "TEXT"
    QString Tekst;      // display text from the last read-back of the grid
    jet::Value Wartosc; // the value; Empty when no default was given, Null for the grid's all-entry
    QString Typ;        // "NUMBER", "TEXT", "DATE", "NUMDOK" or empty
    qint16 Dlugosc = 0;
    QString Pole;      // column a "WHERE" parameter restricts
    QString Operator;  // empty means "="
    QString Lista;     // "SELECT ..." or "LIST value;text|value;text"
    QString Wszystkie; // text of the all-entry of a "COMBO" row
    float Liczba1 = 0;
    float Liczba2 = 0;
    jet::Value WartoscKlucza; // "NUMDOK": key of the record the document number belongs to
    QString Tablica;          // "NUMDOK": table of the numbered documents
    QString PoleKlucza;       // "NUMDOK": key field of that table
};

// The parameters of the listed template set in declaration order: grid row i (from 1) shows element i - 1.
using RepParams = QList<RepParam>;

// The parameter grid as the report procedures use it (the print window's VorParam behind it). Row 0 is the
// header; parameter rows are 1 to Wiersze() - 1.
class IRepParamSiatka
{
public:
    virtual ~IRepParamSiatka() = default;
    virtual void DodajWiersz(const RepParam& p) = 0;
    virtual int Wiersze() const = 0;
    // Keeps that many rows, header included: 1 removes every parameter row.
    virtual void UstawWiersze(int rows) = 0;
    virtual int Wiersz() const = 0;
    virtual void UstawWiersz(int row) = 0;
    // The current row's value (Null for the all-entry or an empty text) and display text.
    virtual QVariant Wartosc() const = 0;
    virtual QString Tekst() const = 0;
};
