#pragma once

#include "RepParam.h"

// Declaring, restoring, reading back and remembering report parameters.

// Appends a declared parameter; its display text starts empty.
void RepParamDodaj(RepParams& params, RepParam p);

// Restores the remembered values of the parameters (under the caption's report key) and adds one grid row
// per parameter, in declaration order.
void RepParamOdczyt(RepParams& params, IRepParamSiatka& siatka, const QString& caption);

// Copies every row's value and display text back into the parameters. An error ends the read-back and
// passes to the caller; the rows read before it keep their new values.
void RepParamPobierz(RepParams& params, IRepParamSiatka& siatka);

// Reads the grid back like RepParamPobierz and saves the remembered parameters under the caption's report
// key: the value as text (numbers in the user's number format), an empty text for no value.
void RepParamZapisz(RepParams& params, IRepParamSiatka& siatka, const QString& caption);

// The value a remembered text restores for a parameter: the declared default for an empty text, or for a
// "LIST" choice whose list does not hold the value; for "NUMBER" the number the text gives in the user's
// number format, else the number it begins with (a decimal comma read as a point), else 0 (the default for a
// "LIST" choice).
jet::Value RepParamPrzywroc(const RepParam& p, const QString& zapisany);

// The text a value is remembered as: empty for no value, numbers in the user's number format.
QString RepParamTekstZapisu(const jet::Value& v);

// Whether a "COMBO" parameter with a fixed "LIST" offers the value; true for any other parameter.
bool RepParamNaLiscie(const RepParam& p, const jet::Value& v);

// The parameter's display text, or its value as text while the grid was not read back yet.
QString RepParamTekst(const RepParam& p);
