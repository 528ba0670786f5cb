#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The SQL texts of a list window's filters, built from checked parts only.

// A text typed into a quick filter as it goes inside an SQL string literal: every single quote doubled;
// the LIKE wildcards the user types (*, ?, #, [ ]) keep their meaning.
QString KarTekstSql(const QString& text);

// The field expressions of a SELECT list as stored filters name them: each item in lower case with its
// alias (" As ...") cut.
QStringList KarPolaListy(const QStringList& selectItems);

// Checks a stored filter condition (" And ( pole op wartosc [And|Or pole op wartosc]... )") and rebuilds
// it from its parts: every field one of pola (ignoring case), every operator one of the thirteen of the
// filter editor, every value a literal (a quoted text with doubled quotes, True, False, a number,
// DateValue('date'), or none for Is Null, Is Not Null and the Date() forms). Empty text gives empty text;
// anything else gives nothing.
std::optional<QString> KarFiltrSprawdz(const QString& query, const QStringList& pola);

// The same check, giving the condition with its values bound: texts, numbers and the dates inside
// DateValue(...) become parameter markers ("?") with their values in order; True and False stay words.
struct KarFiltrWiazany
{
    QString sql;
    QVariantList params;
};
std::optional<KarFiltrWiazany> KarFiltrWiaz(const QString& query, const QStringList& pola);
