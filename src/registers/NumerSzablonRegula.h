#pragma once

#include <QDate>
#include <QString>

// The one rule by which the register parameters dialog and the register wizard accept a number template,
// on the values of the three component selectors ("/Numer" or "Numer", "/Miesiąc", ..., "" for none):
// the counter "Numer" is one of the components; monthly continuity needs "Miesiąc" and numbering per
// group needs "Grupa" in component 2 or 3. The free text never counts.
enum class NumerSzablonBlad {
    Brak,         // the template is accepted
    BrakNumeru,   // no component is the counter
    BrakMiesiaca, // monthly continuity without the month in component 2 or 3
    BrakGrupy,    // numbering per group without the group in component 2 or 3
};

NumerSzablonBlad NumerSzablonSprawdz(const QString& komponent1, const QString& komponent2,
                                     const QString& komponent3, bool miesieczna, bool grupa);

// True when one of the components is a year ("Rok[2]" or "Rok[4]"); the wizard asks before a template
// without one.
bool NumerSzablonMaRok(const QString& komponent1, const QString& komponent2, const QString& komponent3);

// The date of the later example numbers: the same day of the next month (the month's last day when it
// is shorter), so that monthly numbering always shows a new month.
QDate NumerPrzykladNastepnyMiesiac(const QDate& dzis);
