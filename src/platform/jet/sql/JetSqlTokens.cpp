// Reading Jet SQL into tokens and writing tokens back as SQLite text.
#include "JetSqlTokens.h"

#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetSql.h"
#include "JetSqlInternal.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

namespace jet::detail {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// '$' may continue a word but cannot start one, so Left$ stays a single Word token.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Reads a Jet date literal body: m/d/yyyy, yyyy-m-d, either with a time, or a time alone.
QString parseDateLiteral(const QString& body)
{
    const QString s = body.trimmed();
    // These are the defaults when a part is missing: a time alone is joined to 1899-12-30, and a
    // date alone gets midnight.
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    QString rest = s;
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(.*))?$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]+(.*))?$)"));
    static const QRegularExpression tm(QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?$)"));
    bool haveDate = false;
    if (auto m = us.match(s); m.hasMatch()) {
        int y = m.captured(3).toInt();
        // Two-digit years pivot at 30, so 29 becomes 2029 and 30 becomes 1930; a three-digit year
        // such as 123 is kept unchanged.
        if (m.captured(3).size() <= 2)
            y += y < 30 ? 2000 : 1900;
        date = QDate(y, m.captured(1).toInt(), m.captured(2).toInt());
        rest = m.captured(4);
        haveDate = true;
    } else if (auto m2 = iso.match(s); m2.hasMatch()) {
        date = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
        rest = m2.captured(4);
        haveDate = true;
    }
    // An impossible date such as 2/30/2020 leaves QDate invalid, and the empty result makes
    // tokenize raise. When neither form matched, the default date stays valid and the code goes
    // on.
    if (!date.isValid())
        return QString();
    rest = rest.trimmed();
    // When no date form matched, rest still holds the whole body, so it must parse as a time; an
    // empty body is rejected.
    if (!rest.isEmpty()) {
        auto m = tm.match(rest);
        if (!m.hasMatch())
            return QString();
        int h = m.captured(1).toInt();
        const QString ampm = m.captured(4).toUpper();
        // For the 12-hour clock, 3 PM becomes 15, 12 AM becomes 0 and 12 PM stays 12; without
        // AM/PM the hour is read as 24-hour.
        if (ampm == QLatin1String("PM") && h < 12)
            h += 12;
        else if (ampm == QLatin1String("AM") && h == 12)
            h = 0;
        // A missing seconds capture converts to 0, and an hour such as 25 leaves the time invalid.
        time = QTime(h, m.captured(2).toInt(), m.captured(3).toInt());
        if (!time.isValid())
            return QString();
    } else if (!haveDate) {
        return QString();
    }
    // The joined date and time are returned in DateToStorage's form, which is the text a Date
    // token carries.
    return DateToStorage(QDateTime(date, time));
}

} // namespace

[[noreturn]] void syntaxError()
{
    raise(ErrQuerySyntax, QStringLiteral("DAO.Database"));
}

// Scans left to right, choosing each token by its first character and skipping whitespace between
// tokens; every branch advances i, so the loop always ends.
QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        // Either quote opens a string that only the same quote closes: 'It''s' yields It's, and a
        // " inside '…' is ordinary content.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A string literal; the quote doubled stands for itself.
            QString content;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        content += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                content += s[i++];
            }
            if (!closed)
                syntaxError();
            t.type = Token::Str;
            t.text = content;
        } else if (c == QLatin1Char('[')) {
            // A bracketed name runs to the first ']' with no escape, so a name cannot contain ']'.
            // The brackets are dropped, and emitTokens later passes the name to quoteName.
            const int end = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (end < 0)
                syntaxError();
            t.type = Token::Name;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == QLatin1Char('#')) {
            const int end = int(s.indexOf(QLatin1Char('#'), i + 1));
            if (end < 0)
                syntaxError();
            t.type = Token::Date;
            t.text = parseDateLiteral(s.mid(i + 1, end - i - 1));
            if (t.text.isEmpty())
                syntaxError();
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            // The exponent is taken only when digits follow e/E and an optional sign: 1e5 is one
            // Num, while in 1e the e becomes a separate Word.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
            }
            t.type = Token::Num;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            t.type = Token::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('?')) {
            t.type = Token::Param;
            t.text = QStringLiteral("?");
            ++i;
        } else {
            // Two-character operators are tried first; any other character, even one no branch
            // knows, becomes a one-character Op, so the scan never stops on it. i then moves past
            // one or two characters.
            static const char* const twoChar[] = {"<=", ">=", "<>", "!=", "==", "||"};
            t.type = Token::Op;
            t.text = c;
            for (const char* op : twoChar) {
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    t.text = QString::fromLatin1(op);
                    break;
                }
            }
            i += int(t.text.size());
        }
        out.append(std::move(t));
    }
    return out;
}

// Each '(' pushes a new list, and each ')' wraps the innermost list into a Group appended to its
// parent, so the parentheses themselves are dropped. For example, a (b (c)) gives [a, Group[b,
// Group[c]]]; a stray ')' or an unclosed '(' raises.
QList<Token> nest(const QList<Token>& flat)
{
    QList<QList<Token>> stack;
    stack.append(QList<Token>());
    for (const Token& t : flat) {
        if (t.isOp("(")) {
            stack.append(QList<Token>());
        } else if (t.isOp(")")) {
            if (stack.size() < 2)
                syntaxError();
            Token g;
            g.type = Token::Group;
            g.items = stack.takeLast();
            stack.last().append(std::move(g));
        } else {
            stack.last().append(t);
        }
    }
    if (stack.size() != 1)
        syntaxError();
    return stack.first();
}

bool isBoundary(const Token& t)
{
    if (t.type == Token::Op) {
        static const QSet<QString> ops = {QStringLiteral(","),  QStringLiteral(";"),  QStringLiteral("="),
                                          QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                          QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("!="),
                                          QStringLiteral("==")};
        return ops.contains(t.text);
    }
    // Only Word tokens are checked against the list, upper-cased so that and/And match; a
    // bracketed [And] is a Name and never counts.
    if (t.type != Token::Word)
        return false;
    static const QSet<QString> words = {
        QStringLiteral("AND"),     QStringLiteral("OR"),      QStringLiteral("NOT"),
        QStringLiteral("XOR"),     QStringLiteral("LIKE"),    QStringLiteral("IS"),
        QStringLiteral("IN"),      QStringLiteral("BETWEEN"), QStringLiteral("SELECT"),
        QStringLiteral("FROM"),    QStringLiteral("WHERE"),   QStringLiteral("ORDER"),
        QStringLiteral("GROUP"),   QStringLiteral("BY"),      QStringLiteral("HAVING"),
        QStringLiteral("AS"),      QStringLiteral("ON"),      QStringLiteral("JOIN"),
        QStringLiteral("INNER"),   QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"),   QStringLiteral("FULL"),    QStringLiteral("CROSS"),
        QStringLiteral("UNION"),   QStringLiteral("ALL"),     QStringLiteral("DISTINCT"),
        QStringLiteral("CASE"),    QStringLiteral("WHEN"),    QStringLiteral("THEN"),
        QStringLiteral("ELSE"),    QStringLiteral("END"),     QStringLiteral("SET"),
        QStringLiteral("VALUES"),  QStringLiteral("INTO"),    QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"),  QStringLiteral("ASC"),     QStringLiteral("DESC"),
        QStringLiteral("COLLATE"), QStringLiteral("ESCAPE"),  QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),  QStringLiteral("EXISTS"),
        QStringLiteral("EQV"),     QStringLiteral("IMP"),
    };
    return words.contains(t.text.toUpper());
}

Token word(const QString& w)
{
    Token t;
    t.type = Token::Word;
    t.text = w;
    return t;
}

Token op(const QString& o)
{
    Token t;
    t.type = Token::Op;
    t.text = o;
    return t;
}

bool followedByGroup(const QList<Token>& l, int i)
{
    return i + 1 < l.size() && l[i + 1].type == Token::Group;
}

bool precededByDot(const QList<Token>& l, int i)
{
    return i > 0 && l[i - 1].isOp(".");
}

// Puts one space between tokens, with three exceptions: none before a Group that directly follows
// a Word or Name, so count (*) comes out as count(*); none on either side of '.'; and none right
// after '('.
void emitTokens(const QList<Token>& l, QString& out)
{
    for (int i = 0; i < l.size(); ++i) {
        const Token& t = l[i];
        const bool glue =
            t.type == Token::Group && i > 0 && (l[i - 1].type == Token::Word || l[i - 1].type == Token::Name);
        if (!out.isEmpty() && !glue && !t.isOp(".") && !(i > 0 && l[i - 1].isOp(".")) &&
            !out.endsWith(QLatin1Char('(')))
            out += QLatin1Char(' ');
        switch (t.type) {
        case Token::Word:
        case Token::Num:
        case Token::Op:
        case Token::Param:
            out += t.text;
            break;
        case Token::Name:
            out += quoteName(t.text);
            break;
        // Strings and dates both come out in single quotes with each ' doubled, so text read from
        // "…" is written in SQLite's quoting.
        case Token::Str:
        case Token::Date: {
            QString s = t.text;
            s.replace(QLatin1Char('\''), QLatin1String("''"));
            out += QLatin1Char('\'') + s + QLatin1Char('\'');
            break;
        }
        case Token::Group:
            out += QLatin1Char('(');
            emitTokens(t.items, out);
            out += QLatin1Char(')');
            break;
        }
    }
}

QString emitAll(const QList<Token>& l)
{
    QString out;
    emitTokens(l, out);
    return out;
}

} // namespace jet::detail
