/*
 * Translates Jet-dialect SQL text into SQLite SQL, and supplies the Polish collation, LIKE
 * matching and date text conversions that go with it. Text goes through tokenize, then nest (which
 * folds parentheses into Group tokens), then rewrite, which applies the token rules level by level
 * (function renames, TRUE/FALSE, MOD, DISTINCTROW, TOP, DELETE targets, ORDER/GROUP BY collation,
 * '&' joins), and finally emitAll, which prints the tokens back as text. translate adds a
 * per-thread cache and an analysis of the statement (first word, single source table, parameter
 * count), and can append the row id to a simple SELECT. translateCriteria, translateRule and
 * translateExpression use the same pipeline for filter criteria, field validation rules and bare
 * expressions; criteria turn known field names into numbered parameters through a hook that
 * rewrite calls before its own rules.
 */
#include "JetSql.h"

#include "JetErrors.h"
#include "JetSqlInternal.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace jet {

namespace {

// ---------------------------------------------------------------------------------------------------
// Tokens

struct Token
{
    // Word covers both keywords and bare identifiers; Name is a bracketed identifier and keeps its
    // text without the brackets. Group tokens are made only by nest and the rewrite rules, never
    // by tokenize, which emits parentheses as Op tokens.
    enum Type { Word, Name, Str, Num, Date, Param, Op, Group };
    Type type = Word;
    QString text;       // word, name, string content, number, date (stored form), operator
    QList<Token> items; // Group: the tokens inside the parentheses

    bool isWord(const char* upper) const
    {
        // Matches in any letter case, so callers may pass the upper-case spelling and still match
        // "select" or "Select".
        return type == Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return type == Op && text == QLatin1String(op); }
};

// Every malformed-input path ends here: error 3075 is raised under the "DAO.Database" source, and
// the function never returns.
[[noreturn]] void syntaxError()
{
    raise(3075, QStringLiteral("DAO.Database"));
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // '$' is allowed after the first character but cannot start a word (see isWordStart), so
    // "Left$" tokenizes as one word.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Reads a Jet date literal body: m/d/yyyy, yyyy-m-d, either with a time, or a time alone.
QString parseDateLiteral(const QString& body)
{
    const QString s = body.trimmed();
    // These defaults stand when only a time is given: "#10:30 PM#" gives the zero date with the
    // time 22:30, which DateToStorage prints as "1899-12-30 22:30:00".
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    QString rest = s;
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(.*))?$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]+(.*))?$)"));
    static const QRegularExpression tm(QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?$)"));
    bool haveDate = false;
    if (auto m = us.match(s); m.hasMatch()) {
        int y = m.captured(3).toInt();
        // A two-digit year pivots at 30: 29 becomes 2029 and 30 becomes 1930. A three- or
        // four-digit year is used as written.
        if (m.captured(3).size() <= 2)
            y += y < 30 ? 2000 : 1900;
        // The slash form is month first: captured(1) is the month and captured(2) is the day.
        date = QDate(y, m.captured(1).toInt(), m.captured(2).toInt());
        rest = m.captured(4);
        haveDate = true;
    } else if (auto m2 = iso.match(s); m2.hasMatch()) {
        date = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
        rest = m2.captured(4);
        haveDate = true;
    }
    // An impossible date such as 2/30 makes QDate invalid; the empty result makes tokenize raise a
    // syntax error.
    if (!date.isValid())
        return QString();
    rest = rest.trimmed();
    if (!rest.isEmpty()) {
        auto m = tm.match(rest);
        if (!m.hasMatch())
            return QString();
        int h = m.captured(1).toInt();
        const QString ampm = m.captured(4).toUpper();
        // Converts from the 12-hour clock: "1:05 PM" becomes 13:05 and "12:15 AM" becomes 00:15.
        // An hour already above 12 is left as it is.
        if (ampm == QLatin1String("PM") && h < 12)
            h += 12;
        else if (ampm == QLatin1String("AM") && h == 12)
            h = 0;
        // Seconds are optional; an empty capture converts to 0. An hour or minute out of range
        // makes the time invalid, which rejects the whole literal.
        time = QTime(h, m.captured(2).toInt(), m.captured(3).toInt());
        if (!time.isValid())
            return QString();
    } else if (!haveDate) {
        // Reached only when the body is empty or blank, because a body with no recognisable date
        // keeps all of its text in rest.
        return QString();
    }
    // A midnight time is printed as the date alone (see stampToStorage).
    return DateToStorage(QDateTime(date, time));
}

QList<Token> tokenize(const QString& s)
{
    // A single left-to-right pass. Whitespace only separates tokens, and the result is flat:
    // parentheses stay as "(" and ")" Op tokens until nest folds them.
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
        // Single and double quotes both delimit strings, and the stored content is unescaped:
        // 'it''s' gives the text it's. A string left unclosed at the end of the input is a syntax
        // error.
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
            // A bracketed name ends at the first ']', and brackets have no escape. An unclosed '['
            // is a syntax error.
            const int end = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (end < 0)
                syntaxError();
            t.type = Token::Name;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == QLatin1Char('#')) {
            // The token's text is the literal's stored form, not its source text, so emitTokens
            // later prints it as a quoted string.
            const int end = int(s.indexOf(QLatin1Char('#'), i + 1));
            if (end < 0)
                syntaxError();
            t.type = Token::Date;
            t.text = parseDateLiteral(s.mid(i + 1, end - i - 1));
            if (t.text.isEmpty())
                syntaxError();
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            // A number is digits, an optional fraction and an exponent that is taken only when
            // digits follow it: "1e" gives Num "1" and then Word "e", ".5" is accepted, and "1."
            // keeps its dot.
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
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
            // Any other character becomes a one-character Op, or a two-character operator when the
            // pair is in this list; "==", "!=" and "||" pass through unchanged.
            static const char* const twoChar[] = {"<=", ">=", "<>", "!=", "==", "||"};
            t.type = Token::Op;
            t.text = c;
            for (const char* op : twoChar) {
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    t.text = QString::fromLatin1(op);
                    break;
                }
            }
            // Advances by 1 or by 2, depending on which operator text was chosen.
            i += int(t.text.size());
        }
        out.append(std::move(t));
    }
    return out;
}

// Nests the tokens at parentheses.
QList<Token> nest(const QList<Token>& flat)
{
    // Keeps a stack of lists: each "(" opens a new level, and each ")" closes the top level into a
    // Group appended to the level below. "f(a,(b))" becomes Word f followed by Group[a ,
    // Group[b]]. An unmatched ")" or "(" raises a syntax error.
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

// ---------------------------------------------------------------------------------------------------
// Rules

const QSet<QString>& jetFunctions()
{
    // Lower-case names. rewrite prefixes "jet_" to any of them that is followed by parentheses, so
    // "Nz(x, 0)" becomes "jet_nz(x, 0)".
    static const QSet<QString> names = {
        QStringLiteral("iif"),       QStringLiteral("nz"),        QStringLiteral("len"),
        QStringLiteral("left"),      QStringLiteral("right"),     QStringLiteral("mid"),
        QStringLiteral("instr"),     QStringLiteral("trim"),      QStringLiteral("ltrim"),
        QStringLiteral("rtrim"),     QStringLiteral("ucase"),     QStringLiteral("lcase"),
        QStringLiteral("val"),       QStringLiteral("str"),       QStringLiteral("cstr"),
        QStringLiteral("clng"),      QStringLiteral("cint"),      QStringLiteral("cdbl"),
        QStringLiteral("csng"),      QStringLiteral("ccur"),      QStringLiteral("cbool"),
        QStringLiteral("cdate"),     QStringLiteral("chr"),       QStringLiteral("asc"),
        QStringLiteral("date"),      QStringLiteral("now"),       QStringLiteral("time"),
        QStringLiteral("datevalue"), QStringLiteral("timevalue"), QStringLiteral("dateserial"),
        QStringLiteral("dateadd"),   QStringLiteral("datediff"),  QStringLiteral("year"),
        QStringLiteral("month"),     QStringLiteral("day"),       QStringLiteral("hour"),
        QStringLiteral("minute"),    QStringLiteral("second"),    QStringLiteral("weekday"),
        QStringLiteral("format"),    QStringLiteral("isnull"),    QStringLiteral("isnumeric"),
        QStringLiteral("isdate"),    QStringLiteral("int"),       QStringLiteral("fix"),
        QStringLiteral("sgn"),       QStringLiteral("round"),     QStringLiteral("space"),
        QStringLiteral("string"),    QStringLiteral("first"),     QStringLiteral("last"),
        QStringLiteral("strcomp"),
    };
    return names;
}

// Words and operators that end an operand of '&' (everything that binds looser than it).
bool isBoundary(const Token& t)
{
    // Operators that are not listed here (+, -, *, /, &, .) stay inside an operand. "a + b & c" is
    // therefore one run and becomes jet_cat(a + b, c).
    if (t.type == Token::Op) {
        static const QSet<QString> ops = {QStringLiteral(","),  QStringLiteral(";"),  QStringLiteral("="),
                                          QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                          QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("!="),
                                          QStringLiteral("==")};
        return ops.contains(t.text);
    }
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
    // Words are compared upper-cased, so a keyword in any case ends an operand.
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

// Turns every run "a & b & c" between boundaries into jet_cat(a, b, c).
QList<Token> joinAmpersands(const QList<Token>& l)
{
    // A quick scan first: a list with no '&' at this level is returned as it is.
    bool any = false;
    for (const Token& t : l)
        any = any || t.isOp("&");
    if (!any)
        return l;
    QList<Token> out;
    int i = 0;
    const int n = int(l.size());
    // Splits the list into runs between boundary tokens and rebuilds only the runs that contain
    // '&'. "a & b = c" becomes jet_cat(a, b) = c. Parentheses are handled because rewrite calls
    // this once for each nested list.
    while (i < n) {
        if (isBoundary(l[i])) {
            out.append(l[i++]);
            continue;
        }
        int j = i;
        bool hasAmp = false;
        while (j < n && !isBoundary(l[j])) {
            hasAmp = hasAmp || l[j].isOp("&");
            ++j;
        }
        if (!hasAmp) {
            for (int k = i; k < j; ++k)
                out.append(l[k]);
        } else {
            // The operands go into one argument group, with a comma in place of each '&'.
            Token args;
            args.type = Token::Group;
            bool operandEmpty = true;
            for (int k = i; k < j; ++k) {
                if (l[k].isOp("&")) {
                    // A leading, doubled or trailing '&' ("& a", "a & & b", "a &") leaves an
                    // operand empty and raises a syntax error.
                    if (operandEmpty)
                        syntaxError();
                    args.items.append(op(QStringLiteral(",")));
                    operandEmpty = true;
                } else {
                    args.items.append(l[k]);
                    operandEmpty = false;
                }
            }
            if (operandEmpty)
                syntaxError();
            out.append(word(QStringLiteral("jet_cat")));
            out.append(std::move(args));
        }
        i = j;
    }
    return out;
}

// Adds COLLATE JETPL to each term of ORDER BY and GROUP BY lists.
QList<Token> collateOrderTerms(const QList<Token>& l)
{
    QList<Token> out;
    const int n = int(l.size());
    int i = 0;
    while (i < n) {
        // Only the two-word pair ORDER BY or GROUP BY starts a list. A lone ORDER or GROUP is
        // copied through.
        const bool orderBy =
            (l[i].isWord("ORDER") || l[i].isWord("GROUP")) && i + 1 < n && l[i + 1].isWord("BY");
        if (!orderBy) {
            out.append(l[i++]);
            continue;
        }
        out.append(l[i]);
        out.append(l[i + 1]);
        i += 2;
        // Terms until a clause that ends the list.
        auto endsList = [](const Token& t) {
            // An ORDER that follows GROUP BY ends that list, and the outer loop then handles the
            // new ORDER BY the same way.
            return t.isWord("HAVING") || t.isWord("UNION") || t.isWord("LIMIT") || t.isWord("ORDER") ||
                   t.isOp(";");
        };
        while (i < n && !endsList(l[i])) {
            int j = i;
            while (j < n && !endsList(l[j]) && !l[j].isOp(","))
                ++j;
            int termEnd = j;
            // A trailing ASC or DESC is kept after the collation: "name DESC" becomes "name
            // COLLATE <kCollation> DESC".
            if (termEnd > i && (l[termEnd - 1].isWord("ASC") || l[termEnd - 1].isWord("DESC")))
                --termEnd;
            bool hasCollate = false;
            for (int k = i; k < termEnd; ++k) {
                out.append(l[k]);
                hasCollate = hasCollate || l[k].isWord("COLLATE");
            }
            // A term that already names a collation is left alone, and an empty term (as between
            // ",,") gets none.
            if (!hasCollate && termEnd > i) {
                out.append(word(QStringLiteral("COLLATE")));
                out.append(word(QString::fromLatin1(detail::kCollation)));
            }
            for (int k = termEnd; k < j; ++k)
                out.append(l[k]);
            if (j < n && l[j].isOp(",")) {
                out.append(l[j]);
                ++j;
            }
            i = j;
        }
    }
    return out;
}

using NameHook = std::function<bool(QList<Token>& out, const QList<Token>& l, int& i)>;

// The rules every list of tokens goes through (recursively into parentheses).
QList<Token> rewrite(const QList<Token>& in, const NameHook& hook)
{
    // Builds a new list. A Group is rewritten recursively, so each nesting level applies the
    // rules, the collation, the ampersand joins and its own TOP limit on its own.
    QList<Token> l;
    const int n = int(in.size());
    // Holds the TOP count. It is emitted as LIMIT at the end of this list, so a subquery's TOP
    // lands inside its own parentheses.
    std::optional<QString> limit;
    for (int i = 0; i < n; ++i) {
        const Token& t = in[i];
        // The hook sees every token first, Groups included, and may advance i past the tokens it
        // consumed.
        if (hook && hook(l, in, i))
            continue;
        if (t.type == Token::Group) {
            Token g = t;
            g.items = rewrite(t.items, hook);
            l.append(std::move(g));
            continue;
        }
        if (t.type != Token::Word) {
            l.append(t);
            continue;
        }
        const QString up = t.text.toUpper();
        if (up == QLatin1String("DELETE")) {
            // "DELETE * FROM t" and "DELETE t.* FROM t": the target list goes.
            l.append(t);
            // Drops everything between DELETE and FROM ("DELETE * FROM t" becomes "DELETE FROM
            // t"). With no FROM, nothing is skipped.
            int j = i + 1;
            while (j < n && !in[j].isWord("FROM"))
                ++j;
            if (j < n)
                i = j - 1;
            continue;
        }
        if (up == QLatin1String("SELECT")) {
            l.append(t);
            // DISTINCTROW is dropped, while DISTINCT and ALL are kept, in any number and order.
            int j = i + 1;
            while (j < n) {
                if (in[j].isWord("DISTINCTROW")) {
                    ++j;
                } else if (in[j].isWord("DISTINCT") || in[j].isWord("ALL")) {
                    l.append(in[j++]);
                } else {
                    break;
                }
            }
            // TOP is taken only with a numeric count. TOP n PERCENT raises a syntax error, and a
            // TOP without a number stays in place as an ordinary word.
            if (j + 1 < n && in[j].isWord("TOP") && in[j + 1].type == Token::Num) {
                limit = in[j + 1].text;
                j += 2;
                if (j < n && in[j].isWord("PERCENT"))
                    syntaxError();
            }
            i = j - 1;
            continue;
        }
        // A member after '.' is copied unchanged, so the TRUE, MOD and function rules never touch
        // a qualified name such as t.Date.
        if (precededByDot(in, i)) {
            l.append(t);
            continue;
        }
        // Jet's TRUE is -1. A TRUE or FALSE followed by parentheses is left as a call.
        if ((up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) && !followedByGroup(in, i)) {
            Token num;
            num.type = Token::Num;
            num.text = up == QLatin1String("TRUE") ? QStringLiteral("-1") : QStringLiteral("0");
            l.append(num);
            continue;
        }
        if (up == QLatin1String("MOD")) {
            l.append(op(QStringLiteral("%")));
            continue;
        }
        // Renamed only when called: "Left(x, 2)" becomes "jet_left(x, 2)", while the word LEFT in
        // LEFT JOIN is kept.
        if (followedByGroup(in, i) && jetFunctions().contains(t.text.toLower())) {
            l.append(word(QStringLiteral("jet_") + t.text.toLower()));
            continue;
        }
        l.append(t);
    }
    // Collation runs before the ampersand joins, so "ORDER BY a & b" becomes "a & b COLLATE ..."
    // first. COLLATE then acts as a boundary, and the term becomes jet_cat(a, b) COLLATE ...
    l = collateOrderTerms(l);
    l = joinAmpersands(l);
    if (limit) {
        // LIMIT goes before a trailing ';' when there is one.
        int end = int(l.size());
        if (end > 0 && l[end - 1].isOp(";"))
            --end;
        l.insert(end, word(QStringLiteral("LIMIT")));
        Token num;
        num.type = Token::Num;
        num.text = *limit;
        l.insert(end + 1, num);
    }
    return l;
}

void emitTokens(const QList<Token>& l, QString& out)
{
    for (int i = 0; i < l.size(); ++i) {
        const Token& t = l[i];
        // A group straight after a word or name is glued to it, so calls print as "f(x)". No space
        // is written around '.' or after '('; every other token gets one space before it.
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
            // Bracketed names are printed double-quoted by quoteName.
            out += detail::quoteName(t.text);
            break;
        case Token::Str:
        case Token::Date: {
            QString s = t.text;
            // Strings and date literals print single-quoted with inner quotes doubled, so a date
            // reaches SQLite as text in its stored form.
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

void analyze(const QList<Token>& l, detail::SqlInfo& info)
{
    // firstWord is set only when the list starts with a Word, and the rest of the analysis runs
    // only for SELECT.
    if (!l.isEmpty() && l[0].type == Token::Word)
        info.firstWord = l[0].text.toUpper();
    if (info.firstWord != QLatin1String("SELECT"))
        return;
    int from = -1;
    bool simple = true;
    static const QSet<QString> aggregates = {
        QStringLiteral("count"),    QStringLiteral("sum"),          QStringLiteral("avg"),
        QStringLiteral("min"),      QStringLiteral("max"),          QStringLiteral("jet_first"),
        QStringLiteral("jet_last"), QStringLiteral("group_concat"), QStringLiteral("total")};
    for (int i = 0; i < l.size(); ++i) {
        const Token& t = l[i];
        // Only the first FROM at the top level counts. A FROM inside a subquery is hidden in a
        // Group token.
        if (t.isWord("FROM") && from < 0)
            from = i;
        if (t.isWord("DISTINCT") || t.isWord("GROUP") || t.isWord("UNION") || t.isWord("HAVING") ||
            t.isWord("INTERSECT") || t.isWord("EXCEPT"))
            simple = false;
        // Only aggregate calls before FROM make the query non-simple. After rewrite, First and
        // Last appear here as jet_first and jet_last.
        if (from < 0 && t.type == Token::Word && followedByGroup(l, i) &&
            aggregates.contains(t.text.toLower()))
            simple = false;
    }
    if (from < 0 || !simple)
        return;
    int end = from + 1;
    while (end < l.size() && !l[end].isWord("WHERE") && !l[end].isWord("ORDER") && !l[end].isWord("LIMIT") &&
           !l[end].isOp(";"))
        ++end;
    // The source spans the tokens up to WHERE, ORDER, LIMIT or ';' and must be 1 to 3 tokens: a
    // table, a table and alias ("kvkar k"), or a table AS alias. "FROM a, b" has 3 tokens without
    // AS and is refused.
    const int count = end - from - 1;
    if (count < 1 || count > 3)
        return;
    const Token& table = l[from + 1];
    if (table.type != Token::Word && table.type != Token::Name)
        return;
    // An alias may follow ("kvkar k", "kvkar AS k"); anything else means a join or a list.
    if (count == 2 && l[from + 2].type != Token::Word && l[from + 2].type != Token::Name)
        return;
    if (count == 3 &&
        !(l[from + 2].isWord("AS") && (l[from + 3].type == Token::Word || l[from + 3].type == Token::Name)))
        return;
    // A boundary word in the alias slot, such as LEFT in "FROM t LEFT", shows a join and is
    // refused.
    if (count >= 2 && isBoundary(l[from + 2]) && !l[from + 2].isWord("AS"))
        return;
    info.singleTable = true;
    info.table = table.text;
}

int countParams(const QList<Token>& l)
{
    int n = 0;
    // Counts '?' tokens at every depth by recursing into groups.
    for (const Token& t : l)
        n += t.type == Token::Param ? 1 : (t.type == Token::Group ? countParams(t.items) : 0);
    return n;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

namespace detail {

namespace {
QString translateUncached(const QString& jetSql, SqlInfo* info, bool addRowid);
}

QString quoteName(const QString& name)
{
    // Doubles embedded quotes: a"b becomes "a""b".
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString translate(const QString& jetSql, SqlInfo* info, bool addRowid)
{
    // Programs run the same texts over and over: keep recent translations (per thread).
    struct Cached
    {
        QString sql;
        SqlInfo info;
    };
    // Each thread has its own cache, so no locking is needed. A translation that raises an error
    // never reaches the insert, so failures are not cached.
    thread_local QHash<QString, Cached> cache;
    // The leading '1' or '0' keeps the row-id and plain translations of the same text apart.
    const QString key = (addRowid ? QLatin1Char('1') : QLatin1Char('0')) + jetSql;
    if (auto it = cache.constFind(key); it != cache.constEnd()) {
        if (info)
            *info = it->info;
        return it->sql;
    }
    SqlInfo local;
    const QString out = translateUncached(jetSql, &local, addRowid);
    // Once the cache holds 512 entries it is emptied completely rather than trimmed.
    if (cache.size() >= 512)
        cache.clear();
    cache.insert(key, Cached{out, local});
    if (info)
        *info = local;
    return out;
}

namespace {
QString translateUncached(const QString& jetSql, SqlInfo* info, bool addRowid)
{
    QList<Token> l = nest(tokenize(jetSql));
    // Trailing semicolons are dropped. Any other ';' at the top level means more than one
    // statement and raises 3142; a ';' inside parentheses is not checked here.
    while (!l.isEmpty() && l.last().isOp(";"))
        l.removeLast();
    for (const Token& t : l) {
        if (t.isOp(";"))
            raise(3142, QStringLiteral("DAO.Database"));
    }
    l = rewrite(l, {});
    SqlInfo local;
    SqlInfo& in = info ? *info : local;
    analyze(l, in);
    in.paramCount = countParams(l);
    // For a simple single-table SELECT, the text ", _rowid_" goes before the first FROM: "SELECT a
    // FROM t" is emitted as "SELECT a , _rowid_ FROM t".
    if (addRowid && in.singleTable) {
        for (int i = 0; i < l.size(); ++i) {
            if (l[i].isWord("FROM")) {
                l.insert(i, word(QStringLiteral("_rowid_")));
                l.insert(i, op(QStringLiteral(",")));
                break;
            }
        }
    }
    return emitAll(l);
}

} // namespace

QString translateCriteria(const QString& criteria, const std::function<int(const QString&)>& fieldIndex)
{
    // A field becomes its numbered parameter compared in the Polish order.
    auto parameter = [](int idx) {
        // fieldIndex is 0-based and the parameter number 1-based: index 2 gives "(?3 COLLATE
        // <kCollation>)".
        Token g;
        g.type = Token::Group;
        Token p;
        p.type = Token::Param;
        p.text = QStringLiteral("?%1").arg(idx + 1);
        g.items = {p, word(QStringLiteral("COLLATE")), word(QString::fromLatin1(kCollation))};
        return g;
    };
    NameHook hook = [&](QList<Token>& out, const QList<Token>& l, int& i) {
        const Token& t = l[i];
        // Function calls, boundary keywords, members after '.', NULL, TRUE, FALSE and MOD are left
        // to rewrite's own rules.
        if (t.type != Token::Word && t.type != Token::Name)
            return false;
        if (precededByDot(l, i) || (t.type == Token::Word && (followedByGroup(l, i) || isBoundary(t))))
            return false;
        if (t.isWord("NULL") || t.isWord("TRUE") || t.isWord("FALSE") || t.isWord("MOD"))
            return false;
        QString name = t.text;
        int used = i;
        // For a qualified "a.b", the full text is looked up first and then the member alone. If
        // neither is found, the lookup falls back to "a" by itself.
        if (i + 2 < l.size() && l[i + 1].isOp(".") &&
            (l[i + 2].type == Token::Word || l[i + 2].type == Token::Name)) {
            const QString qualified = name + QLatin1Char('.') + l[i + 2].text;
            int idx = fieldIndex(qualified);
            if (idx < 0)
                idx = fieldIndex(l[i + 2].text);
            if (idx >= 0) {
                name.clear();
                used = i + 2;
                out.append(parameter(idx));
                // Moves i onto the member, so the rewrite loop continues after the whole qualified
                // name.
                i = used;
                return true;
            }
        }
        const int idx = fieldIndex(name);
        // A name fieldIndex does not know stays a plain word or name.
        if (idx < 0)
            return false;
        out.append(parameter(idx));
        return true;
    };
    QList<Token> l = rewrite(nest(tokenize(criteria)), hook);
    return emitAll(l);
}

QString translateRule(const QString& rule, const QString& field)
{
    const QList<Token> flat = tokenize(rule);
    QList<Token> withField;
    Token f;
    f.type = Token::Name;
    f.text = field;
    auto isComparison = [](const Token& t) {
        return (t.type == Token::Op && (t.text == QLatin1String("=") || t.text == QLatin1String("<") ||
                                        t.text == QLatin1String(">") || t.text == QLatin1String("<=") ||
                                        t.text == QLatin1String(">=") || t.text == QLatin1String("<>") ||
                                        t.text == QLatin1String("!="))) ||
               t.isWord("IN") || t.isWord("BETWEEN") || t.isWord("LIKE") || t.isWord("IS");
    };
    // A field token is inserted before a comparison where an operand is expected, so "> 0 AND <
    // 10" becomes "f" > 0 AND "f" < 10, and "Is Null" becomes "f" IS NULL.
    bool expectOperand = true;
    for (const Token& t : flat) {
        if (expectOperand && isComparison(t))
            withField.append(f);
        withField.append(t);
        // An operand is expected only at the start and after AND, OR, NOT or "(". A rule that
        // names its own left side, as in "[a] > 0", therefore gets no field inserted.
        expectOperand = t.isWord("AND") || t.isWord("OR") || t.isWord("NOT") || t.isOp("(");
    }
    QList<Token> l = nest(withField);
    return emitAll(rewrite(l, {}));
}

QString translateExpression(const QString& expression)
{
    // The same pipeline as a statement, without the hook and without the statement checks and
    // analysis.
    return emitAll(rewrite(nest(tokenize(expression)), {}));
}

// ---------------------------------------------------------------------------------------------------
// Polish order

namespace {
UCollator* openCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    // Returns null if ICU cannot open the "pl" collator.
    UCollator* c = ucol_open("pl", &status);
    if (U_FAILURE(status) || !c)
        return nullptr;
    // Secondary strength: accents count, letter case does not.
    ucol_setStrength(c, UCOL_SECONDARY);
    return c;
}
} // namespace

UCollator* polishCollator()
{
    // Opened once on first use and closed at program exit by the unique_ptr.
    static std::unique_ptr<UCollator, void (*)(UCollator*)> coll(openCollator(), ucol_close);
    return coll.get();
}

int compareUtf8(const char* a, int na, const char* b, int nb)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(polishCollator(), a, na, b, nb, &status);
    // If ICU fails, falls back to comparing bytes, with a shorter common prefix sorting first:
    // "ab" against "abc" gives -1. The sign then counts, not the size.
    if (U_FAILURE(status)) {
        const int c = memcmp(a, b, size_t(std::min(na, nb)));
        return c != 0 ? c : na - nb;
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

} // namespace detail

QString TranslateSql(const QString& jetSql)
{
    return detail::translate(jetSql);
}

int ComparePolish(const QString& a, const QString& b)
{
    UErrorCode status = U_ZERO_ERROR;
    (void)status;
    // Compares the UTF-16 text directly and returns only -1, 0 or 1.
    const UCollationResult r =
        ucol_strcoll(detail::polishCollator(), reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                     reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------
// LIKE

namespace {

bool sameLetter(QChar a, QChar b)
{
    // Compares case-folded, so LIKE ignores letter case.
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Matches one pattern element at p against c; advances p past the element. False when the pattern is
// malformed at p (an unclosed '[' is then taken literally).
bool matchOne(const QString& pat, int& p, QChar c)
{
    const QChar pc = pat[p];
    // '?' matches any one character and '#' any digit. Every path advances p past the element it
    // read.
    if (pc == QLatin1Char('?')) {
        ++p;
        return true;
    }
    if (pc == QLatin1Char('#')) {
        ++p;
        return c.isDigit();
    }
    // "[...]" matches a set and "[!...]" its complement. "[!]" is a set holding '!', because
    // negation needs at least one character after it.
    if (pc == QLatin1Char('[')) {
        const int close = int(pat.indexOf(QLatin1Char(']'), p + 1));
        if (close < 0) {
            ++p;
            return sameLetter(c, pc);
        }
        QString set = pat.mid(p + 1, close - p - 1);
        p = close + 1;
        bool negate = false;
        if (set.startsWith(QLatin1Char('!')) && set.size() > 1) {
            negate = true;
            set.remove(0, 1);
        }
        bool found = false;
        for (int i = 0; i < set.size() && !found; ++i) {
            // A range needs a character after the '-': "[a-c]" compares in Polish order, which
            // ignores case, so "B" matches. In "[a-]" the '-' is literal.
            if (i + 2 < set.size() && set[i + 1] == QLatin1Char('-')) {
                const QString cs(c);
                found =
                    ComparePolish(QString(set[i]), cs) <= 0 && ComparePolish(cs, QString(set[i + 2])) <= 0;
                i += 2;
            } else {
                found = sameLetter(c, set[i]);
            }
        }
        return found != negate;
    }
    ++p;
    return sameLetter(c, pc);
}

} // namespace

bool LikeMatch(const QString& text, const QString& pattern)
{
    // A greedy match that backtracks to the last '*'. On a mismatch the pattern restarts after
    // that star, one text character further on. For "a*c" against "abc", 'c' fails on 'b', the
    // pattern retries at t=2, and it matches.
    int t = 0;
    int p = 0;
    int starP = -1;
    int starT = -1;
    const int nt = int(text.size());
    const int np = int(pattern.size());
    while (t < nt) {
        // Records the position after the star and the text position where the star currently
        // matches nothing.
        if (p < np && pattern[p] == QLatin1Char('*')) {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < np) {
            int q = p;
            if (matchOne(pattern, q, text[t])) {
                p = q;
                ++t;
                continue;
            }
        }
        // Either the pattern is used up while text remains, or an element failed; without an
        // earlier '*' the match fails.
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    // Trailing stars match the empty rest. An empty text matches only a pattern made entirely of
    // stars.
    while (p < np && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == np;
}

// ---------------------------------------------------------------------------------------------------
// Dates

QString DateToStorage(const QDateTime& dt)
{
    // An invalid date-time yields an empty string.
    if (!dt.isValid())
        return QString();
    return detail::stampToStorage(dt.date(), dt.time());
}

QDateTime DateFromStorage(const QString& text)
{
    QDate d;
    QTime t;
    // A text that parseStamp rejects gives a null QDateTime. The value is built without a time
    // spec, unlike fromSerial and parseUserDate, which give UTC.
    if (!detail::parseStamp(text, &d, &t))
        return QDateTime();
    return QDateTime(d, t);
}

namespace detail {

QString stampToStorage(const QDate& date, const QTime& t)
{
    if (!date.isValid())
        return QString();
    char buf[24];
    int n;
    // Midnight, or an invalid time, prints the date alone ("yyyy-MM-dd"); otherwise seconds are
    // always printed and milliseconds dropped.
    if (!t.isValid() || (t.hour() == 0 && t.minute() == 0 && t.second() == 0))
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    else
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                          date.day(), t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buf, n);
}

bool parseStamp(const QString& text, QDate* dateOut, QTime* timeOut)
{
    // yyyy-MM-dd[( |T)HH:mm[:ss[.zzz]]] ; HH:mm[:ss] alone is a time on the zero date.
    const QString s = text.trimmed();
    // Reads exactly len digits starting at from. A missing or non-digit character clears *ok and
    // yields 0.
    auto num = [&](int from, int len, bool* ok) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            if (i >= s.size() || !s[i].isDigit()) {
                *ok = false;
                return 0;
            }
            v = v * 10 + s[i].digitValue();
        }
        return v;
    };
    bool ok = true;
    QDate date(1899, 12, 30);
    int pos = 0;
    // The date part is optional. Without it, the time sits on the zero date: "12:30" gives
    // 1899-12-30 at 12:30:00.
    if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        date = QDate(num(0, 4, &ok), num(5, 2, &ok), num(8, 2, &ok));
        if (!ok || !date.isValid())
            return false;
        pos = 10;
        if (pos == s.size()) {
            *dateOut = date;
            *timeOut = QTime(0, 0);
            return true;
        }
        if (s[pos] != QLatin1Char(' ') && s[pos] != QLatin1Char('T'))
            return false;
        ++pos;
    }
    // The time needs two-digit hours and minutes: "09:05" passes, "9:05" is refused.
    if (s.size() - pos < 5 || s[pos + 2] != QLatin1Char(':'))
        return false;
    const int h = num(pos, 2, &ok);
    const int m = num(pos + 3, 2, &ok);
    int sec = 0;
    int next = pos + 5;
    if (next < s.size() && s[next] == QLatin1Char(':')) {
        sec = num(next + 1, 2, &ok);
        next += 3;
    }
    if (next < s.size() && s[next] == QLatin1Char('.')) {
        ++next;
        while (next < s.size() && s[next].isDigit())
            ++next;
    }
    // Fraction digits after '.' are skipped, not kept. Any other trailing text rejects the whole
    // stamp, and the outputs are written only on success.
    if (!ok || next != s.size())
        return false;
    const QTime time(h, m, sec);
    if (!time.isValid())
        return false;
    *dateOut = date;
    *timeOut = time;
    return true;
}

QDateTime fromSerial(double serial)
{
    // The whole part counts days from the zero date, and floor keeps negative serials correct:
    // -0.25 gives days -1 and fraction 0.75, which is 18:00 on the day before.
    const double days = std::floor(serial);
    const qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    // The modulo turns a fraction that rounds up to a full 86400000 ms into midnight of the same
    // day, so the result does not move to the next day.
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms % 86400000)),
                     Qt::UTC);
}

QDateTime parseUserDate(const QString& text)
{
    QDate sd;
    QTime st;
    // The stored stamp form is tried first. The fallback reads day first (day, month, year
    // separated by '.', '-' or '/'), unlike the month-first '#' literal.
    if (parseStamp(text, &sd, &st))
        return QDateTime(sd, st, Qt::UTC);
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2})[.\-/](\d{1,2})[.\-/](\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDateTime();
    int y = m.captured(3).toInt();
    if (m.captured(3).size() <= 2)
        y += y < 30 ? 2000 : 1900;
    // Two-digit years pivot at 30 as in literals, and a missing time reads as 00:00:00. An
    // impossible day or time gives a null QDateTime.
    const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return d.isValid() && t.isValid() ? QDateTime(d, t, Qt::UTC) : QDateTime();
}

double bankersRound(double d, int decimals)
{
    // Scales, rounds to the nearest integer and scales back: bankersRound(2.5, 0) is 2, 3.5 gives
    // 4, and 0.125 with 2 decimals gives 12.5, then 12, then 0.12.
    const double scale = std::pow(10.0, decimals);
    // The default rounding mode rounds halves to even.
    return std::nearbyint(d * scale) / scale;
}

} // namespace detail

} // namespace jet
