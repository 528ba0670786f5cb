#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Templates of register numbers: up to three components and an optional short text, joined by one
// separator, e.g. "Numer/Rok[4]", "Rok[2]-Miesiąc-Numer", "Numer/Miesiąc/Rok[2]/AB".
// Components are the tokens below, spelled exactly; the separator is one of NumerSeparatory.

inline const QString NumerSeparatory = QStringLiteral("/\\-:#");
inline const QStringList NumerTokeny = {QStringLiteral("Numer"),   QStringLiteral("Miesiąc"),
                                        QStringLiteral("Rok[4]"),  QStringLiteral("Rok[2]"),
                                        QStringLiteral("Rejestr"), QStringLiteral("Grupa")};

// A template taken apart: its separator, its components in order and the free text after them.
struct NumerSzablonCzesci
{
    QChar separator = u'/';
    QStringList komponenty; // one to three tokens (none only for an empty or hand-made template)
    QString tekst;          // free text, separators kept as typed
};

// Takes a template apart. The separator is the character that follows the first component; a template
// of one component (or one that does not begin with a token) takes the first of "/", "\", "-", ":", "#"
// that occurs in it, else "/".
NumerSzablonCzesci NumerSzablonCzytaj(const QString& szablon);

// The register number for a counter: tokens of the components are replaced ("Numer" by the counter,
// without leading zeros when the template begins with it, else at least four digits; "Miesiąc" two
// digits; "Rok[4]", "Rok[2]"; "Rejestr" the register key; "Grupa" the group key, at least two digits).
// The free text stays as written. A month or year that is not valid gives "? - Błędna data", a register
// key not above 0 "? - Błędny rejestr", a group key not above 0 "? - Błędna grupa".
QString NumberUtworz(qint32 licznik, const QDate& data, qint32 rejestr, qint32 grupa, const QString& szablon);

// The counter of an existing number made by the template: the number is split by the template's own
// separator and the component at the position of "Numer" is read as a whole number. 0 when the template
// has no "Numer", the number lacks that component or it does not hold a number that fits 32 bits.
// The separator argument is the one callers find for the template; the template's own one is used.
qint32 NumerLicznikOdczyt(const QString& numer, const QString& szablon, const QString& separator = QString());

// What the register dialogs show of a template: the separator, the values of the three component
// selectors ("/" + token) and the text box. A field without a value is not reached by the template and
// leaves its control as it is.
struct NumerSzablonKontrolki
{
    QString separator;
    std::optional<QString> komponent[3];
    std::optional<QString> tekst;
};
NumerSzablonKontrolki NumerSzablonRozloz(const QString& szablon);

// Joins the selectors' values ("/" + token, or "" for none), the text and the separator into a template;
// doubled separators collapse and none stands at either end. All empty gives "".
QString NumerSzablonZloz(const QString& komponent1, const QString& komponent2, const QString& komponent3,
                         const QString& tekst, const QString& separator);
