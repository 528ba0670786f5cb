/*
 * Checks a stored list-filter condition by reading it again with a small cursor reader, and
 * rebuilds it only from pieces it recognises: field names from the list, the fixed operator set
 * and literal values. KarFiltrCzytaj moves Czytnik along the text and builds two outputs at once,
 * a rebuilt text and an SQL form with parameter markers plus a value list. KarFiltrSprawdz and
 * KarFiltrWiaz each run it and keep one of the two outputs. KarTekstSql doubles the quotes of
 * literal text, and KarPolaListy derives the allowed field names from a SELECT list.
 */
#include "KartotekaFiltr.h"

#include <QRegularExpression>
#include <QVariant>
#include <algorithm>

namespace {

// The operators in the form the filter editor writes them, longer ones first so that a prefix never wins.
const QStringList& operatory()
{
    static const QStringList ops = {QStringLiteral("Is Not Null"),
                                    QStringLiteral("Is Null"),
                                    QStringLiteral("NOT LIKE"),
                                    QStringLiteral("LIKE"),
                                    QStringLiteral("> Date()"),
                                    QStringLiteral("= Date()"),
                                    QStringLiteral("< Date()"),
                                    QStringLiteral(">="),
                                    QStringLiteral("<="),
                                    QStringLiteral("<>"),
                                    QStringLiteral("="),
                                    QStringLiteral(">"),
                                    QStringLiteral("<")};
    return ops;
}

// Is Null, Is Not Null and the three Date() comparisons take no literal after them, so the reader
// goes straight on to the next And, Or or ")".
bool bezWartosci(const QString& op)
{
    return op.startsWith(QLatin1String("Is ")) || op.endsWith(QLatin1String("Date()"));
}

class Czytnik
{
public:
    // Only a reference to the text is kept, so the string must outlive the reader; m_p is the
    // cursor index into it.
    explicit Czytnik(const QString& text) : m_t(text) {}

    void spacje()
    {
        while (m_p < m_t.size() && m_t.at(m_p) == QLatin1Char(' '))
            ++m_p;
    }
    bool koniec() const { return m_p >= m_t.size(); }

    // Takes the text when it stands here (ignoring case); a word must be followed by a blank or the end.
    bool wez(const QString& s, bool slowo)
    {
        // mid clamps at the end, so a text that would run past the end compares unequal instead of
        // reading out of range.
        if (m_t.mid(m_p, s.size()).compare(s, Qt::CaseInsensitive) != 0)
            return false;
        const int za = m_p + static_cast<int>(s.size());
        // With slowo set, "And" does not match the start of "Andrzej"; symbols such as "(" are
        // taken with slowo false and may touch the next character.
        if (slowo && za < m_t.size() && m_t.at(za) != QLatin1Char(' '))
            return false;
        m_p = za;
        return true;
    }

    // The longest of the texts that stands here, or nothing.
    std::optional<QString> jedenZ(QStringList lista, bool slowa)
    {
        // The list is a copy, so sorting leaves the caller's list alone. Longest first matters for
        // the operators, which are taken without a word boundary: in ">= 5", ">" would also match,
        // so ">=" must be tried first.
        std::sort(lista.begin(), lista.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& s : lista) {
            if (wez(s, slowa))
                return s;
        }
        return std::nullopt;
    }

    // A literal value: its rebuilt text and, for a bound form, the SQL with a parameter marker and the value.
    struct Wartosc
    {
        QString tekst;
        QString sql;
        std::optional<QVariant> param;
    };
    std::optional<Wartosc> wartosc()
    {
        if (koniec())
            return std::nullopt;
        // In a quoted text, two quotes in a row stand for one quote and the first lone quote ends
        // it. For example, 'O''Brien' gives the value O'Brien, the rebuilt text 'O''Brien' and the
        // SQL "?".
        if (m_t.at(m_p) == QLatin1Char('\'')) {
            QString s;
            int p = m_p + 1;
            while (p < m_t.size()) {
                if (m_t.at(p) == QLatin1Char('\'')) {
                    if (p + 1 < m_t.size() && m_t.at(p + 1) == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        p += 2;
                        continue;
                    }
                    m_p = p + 1;
                    return Wartosc{QLatin1Char('\'') + KarTekstSql(s) + QLatin1Char('\''),
                                   QStringLiteral("?"), s};
                }
                s += m_t.at(p++);
            }
            // A text with no closing quote is refused.
            return std::nullopt;
        }
        // \G pins the match to m_p, so the value must start right at the cursor. The lookaheads
        // stop "12abc" or "True.x" from being taken as a number or a word. The date inside
        // DateValue is limited to 1–10 digits, dots, slashes or hyphens.
        static const QRegularExpression wzory(
            QStringLiteral("\\G(?:(True|False)(?![\\w.])|DateValue\\('([0-9./"
                           "-]{1,10})'\\)|(-?[0-9]+(?:\\.[0-9]+)?)(?![\\w.]))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = wzory.match(m_t, m_p);
        if (!m.hasMatch())
            return std::nullopt;
        m_p = m.capturedEnd();
        // True and False are written in a fixed capitalisation and stay words in the SQL, with no
        // parameter.
        if (!m.captured(1).isEmpty()) {
            const QString b = m.captured(1).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("True")
                                  : QStringLiteral("False");
            return Wartosc{b, b, std::nullopt};
        }
        if (!m.captured(2).isEmpty())
            return Wartosc{QStringLiteral("DateValue('") + m.captured(2) + QStringLiteral("')"),
                           QStringLiteral("DateValue(?)"), m.captured(2)};
        const QString liczba = m.captured(3);
        // A number with a dot binds as a double and any other number as a 64-bit integer. "-3"
        // gives -3 as qlonglong; "2.50" binds 2.5, while the rebuilt text keeps "2.50".
        const QVariant v =
            liczba.contains(QLatin1Char('.')) ? QVariant(liczba.toDouble()) : QVariant(liczba.toLongLong());
        return Wartosc{liczba, QStringLiteral("?"), v};
    }

private:
    const QString& m_t;
    int m_p = 0;
};

} // namespace

QString KarTekstSql(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return s;
}

QStringList KarPolaListy(const QStringList& selectItems)
{
    // Only a trailing " As name" with a single-token name is cut: "Pra.Nazwisko As Nazw" becomes
    // "pra.nazwisko".
    static const QRegularExpression alias(QStringLiteral("\\s+As\\s+\\S+\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList pola;
    for (QString item : selectItems) {
        item.remove(alias);
        pola << item.trimmed().toLower();
    }
    return pola;
}

namespace {

// Reads a stored condition; fills the rebuilt text and the bound form. False when it is refused.
bool KarFiltrCzytaj(const QString& query, const QStringList& pola, QString& tekst, KarFiltrWiazany& wiazany)
{
    // Worked example: " and ( nazwa LIKE 'A*' or kod = 5 )" rebuilds to " And ( nazwa LIKE 'A*' Or
    // kod = 5 )", with the SQL " And ( nazwa LIKE ? Or kod = ? )" and the params "A*" and 5.
    Czytnik c(query);
    c.spacje();
    // The condition must start with the word And followed by "("; anything else is refused before
    // any part is read.
    if (!c.wez(QStringLiteral("And"), true))
        return false;
    c.spacje();
    if (!c.wez(QStringLiteral("("), false))
        return false;
    tekst = QStringLiteral(" And ( ");
    wiazany.sql = tekst;
    bool pierwszy = true;
    // Each pass reads one comparison. From the second pass on, it must be preceded by And or Or,
    // which is written back in fixed case.
    for (;;) {
        c.spacje();
        if (!pierwszy) {
            const auto log = c.jedenZ({QStringLiteral("And"), QStringLiteral("Or")}, true);
            if (!log)
                return false;
            const QString l =
                QLatin1Char(' ') +
                (log->compare(QLatin1String("Or"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Or")
                                                                             : QStringLiteral("And")) +
                QLatin1Char(' ');
            tekst += l;
            wiazany.sql += l;
            c.spacje();
        }
        // A field not in pola refuses the whole condition. The rebuilt text uses pola's lower-case
        // spelling, whatever case the stored text used.
        const auto pole = c.jedenZ(pola, true);
        if (!pole)
            return false;
        c.spacje();
        const auto op = c.jedenZ(operatory(), false);
        if (!op)
            return false;
        tekst += *pole + QLatin1Char(' ') + *op;
        wiazany.sql += *pole + QLatin1Char(' ') + *op;
        c.spacje();
        if (!bezWartosci(*op)) {
            const auto w = c.wartosc();
            if (!w)
                return false;
            tekst += QLatin1Char(' ') + w->tekst;
            wiazany.sql += QLatin1Char(' ') + w->sql;
            if (w->param)
                wiazany.params << *w->param;
        }
        pierwszy = false;
        c.spacje();
        // Only a ")" followed by nothing but blanks ends the condition. Trailing text or a nested
        // "(" is refused, and text that ends before ")" fails at the And/Or step.
        if (c.wez(QStringLiteral(")"), false)) {
            c.spacje();
            if (!c.koniec())
                return false;
            tekst += QStringLiteral(" )");
            wiazany.sql += QStringLiteral(" )");
            return true;
        }
    }
}

} // namespace

std::optional<QString> KarFiltrSprawdz(const QString& query, const QStringList& pola)
{
    // Blank text means no filter and gives an empty string, which is distinct from nullopt,
    // meaning refused.
    if (query.trimmed().isEmpty())
        return QString();
    QString tekst;
    KarFiltrWiazany wiazany;
    if (!KarFiltrCzytaj(query, pola, tekst, wiazany))
        return std::nullopt;
    return tekst;
}

std::optional<KarFiltrWiazany> KarFiltrWiaz(const QString& query, const QStringList& pola)
{
    // Blank text gives an empty SQL with no params, which callers can append as it is.
    if (query.trimmed().isEmpty())
        return KarFiltrWiazany{};
    QString tekst;
    KarFiltrWiazany wiazany;
    if (!KarFiltrCzytaj(query, pola, tekst, wiazany))
        return std::nullopt;
    return wiazany;
}
