#pragma once

#include "RapStyl.h"
#include "ReportLayouts.h"

#include <QStringList>

namespace report {
struct ReportObject;
}

// The text of the program line rapPakiet.
QString RapPakietTekst();

// Prepares a layout for one output: paper orientation from the paper code ("<->" landscape), the stored
// margins of the current printer for that code, the program line, the company header lines (the header
// section suppressed when all three are empty), the user's style or the standard one, the company logo
// from the database's logo bytes, the title as the report comments, the conditions and the identifier.
// An error ends the preparation where it happened and is reported under "RepSetStyle".
void RepSetStyle(report::LayoutReport& raport, const RapStylRec& styl, const QStringList& naglowek,
                 const QString& filtr, const QString& tytul, const QString& papier, const QString& ident,
                 bool bezLogo, const jet::Database& db);

// The style and the logo: the user's style applied by RapSetElement, or the standard style that keeps the
// layout; the logo shown at its place with the record's frame and shadow, or suppressed with the header
// group moved to the left edge when there is none to show. RepSetStyle calls it; the style editor's sample
// page too.
void RapStylUstaw(report::LayoutReport& raport, const RapStylRec& styl, bool bezLogo, const QImage& logo);

// Applies the user's style to every line, box, field and text, by the objects' names. logoMiejsce is the
// logo's place in force ("Lewy", "Prawy" or "" none). Errors are reported under "RapSetElement".
void RapSetElement(report::Report& raport, const RapStylRec& styl, const QString& logoMiejsce, bool bezLogo);

// Moves the header group (fields and texts named "nag...") to the left edge. Errors are reported under
// "RapWithoutLogo".
void RapWithoutLogo(report::Report& raport);

// A font setting read: flags switched on by 1, the text colour (1 keeps the object's); an empty setting is
// pusty and keeps the whole font. A number is the leading number of its part, halves to even; a part that
// gives no number reads 0; a colour beyond 32 bits keeps the colour.
struct RapFontSpec
{
    bool pusty = true;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint64 kolor = 1;
};
RapFontSpec RapFontSpecCzytaj(const QString& ustawienie);
QString RapFontSpecTekst(bool bold, bool italic, bool underline, qint64 kolor);

// Applies a font setting "bold,italic,underline,colour" to a field or text; an empty setting changes nothing
// and colour 1 keeps the object's colour.
void RapSetFont(report::ReportObject& obiekt, const QString& ustawienie);

// The font setting of the style for an object's name (case counts): "nag", "kol", "txt", "num", "dat", "sum",
// "uwa", "opi", "tyt", "pty" prefixes, rapFiltr and rapIdent; any other name takes RapElePoleInne.
QString RapSpecDlaNazwy(const RapStylRec& styl, const QString& nazwa);

// The company header lines: positions 0 to 3, 1 to 3 from dbfir (Naglowek1..3); failures leave lines empty.
QStringList RepNaglowekFirmy(const jet::Database& db);
