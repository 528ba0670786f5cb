// Jet's truth values and text comparison on the translated tokens. A comparison, Not, And, Or, Like,
// Is Null, In or Between used as a value gives -1 or 0 (SQLite gives 1 or 0); used as a condition
// (WHERE, HAVING, ON, the test of IIf) it stays as SQLite writes it, so that indexes still serve.
// A text comparison where no side is a column (whose collation already applies) gets the Polish
// collation, so that case is ignored everywhere as in Jet.
#include "JetSqlLogic.h"

#include "JetSqlInternal.h"

#include <QSet>

namespace jet::detail {

namespace {

using Tokens = QList<Token>;

// Tokens in the half-open range [from, to).
Tokens slice(const Tokens& l, int from, int to)
{
    return l.mid(from, to - from);
}

Token group(const Tokens& items)
{
    Token g;
    g.type = Token::Group;
    g.items = items;
    return g;
}

// "-(x)": a SQLite truth value (1/0/Null) as Jet's (-1/0/Null).
Tokens negated(const Tokens& l)
{
    // SQLite's 1 becomes -1, 0 stays 0, and -(Null) stays Null.
    return {op(QStringLiteral("-")), group(l)};
}

bool isComparisonOp(const Token& t)
{
    if (t.type != Token::Op)
        return false;
    static const QSet<QString> ops = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                      QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                      QStringLiteral("!="), QStringLiteral("==")};
    return ops.contains(t.text);
}

// Boundary words and NULL are treated as keywords, never as column names.
bool isKeyword(const Token& t)
{
    return t.type == Token::Word && (isBoundary(t) || t.isWord("NULL"));
}

bool isNameToken(const Token& t)
{
    return t.type == Token::Name || (t.type == Token::Word && !isKeyword(t));
}

// A column as written: name, or table.name.
bool isColumn(const Tokens& l)
{
    // Accepts either one name or name . name, so "t.a" is a column but "a + 1" or "Null" is not.
    if (l.size() == 1)
        return isNameToken(l[0]);
    return l.size() == 3 && isNameToken(l[0]) && l[1].isOp(".") && isNameToken(l[2]);
}

// A lone number or date literal: nothing to collate.
bool isPlainLiteral(const Tokens& l)
{
    // A negative number comes out of tokenizing as "-" followed by a number, so it is accepted as
    // a literal too.
    if (l.size() == 2 && l[0].isOp("-") && l[1].type == Token::Num)
        return true;
    return l.size() == 1 && (l[0].type == Token::Num || l[0].type == Token::Date || l[0].isWord("NULL"));
}

// Example: "a = 'x'" gets no COLLATE, since the column's own collation applies; "jet_ucase(a) =
// 'x'" and "'a' = 'A'" do get one; "5 = x + 1" does not.
bool needsCollation(const Tokens& a, const Tokens& b)
{
    return !isColumn(a) && !isColumn(b) && !isPlainLiteral(a) && !isPlainLiteral(b);
}

// An operand that already names a collation is returned unchanged, so an explicit COLLATE always
// wins.
Tokens collated(Tokens l)
{
    for (const Token& t : l) {
        if (t.isWord("COLLATE"))
            return l;
    }
    l.append(word(QStringLiteral("COLLATE")));
    l.append(word(QString::fromLatin1(kCollation)));
    return l;
}

// Positions of the top-level word w (the And of a Between not counted).
QList<int> splitPoints(const Tokens& l, const char* w)
{
    // The first AND after a BETWEEN belongs to it and is skipped: in "a BETWEEN 1 AND 5 AND b"
    // only the second AND splits. Groups are single tokens, so only this level is searched.
    QList<int> at;
    bool between = false;
    for (int i = 0; i < l.size(); ++i) {
        if (l[i].isWord("BETWEEN")) {
            between = true;
        } else if (l[i].isWord("AND") && between) {
            between = false;
        } else if (l[i].isWord(w)) {
            at.append(i);
        }
    }
    return at;
}

// Split tokens are dropped, and n points give n + 1 parts, some possibly empty.
QList<Tokens> splitAt(const Tokens& l, const QList<int>& points)
{
    QList<Tokens> parts;
    int from = 0;
    for (int p : points) {
        parts.append(slice(l, from, p));
        from = p + 1;
    }
    parts.append(slice(l, from, int(l.size())));
    return parts;
}

QList<Tokens> splitCommas(const Tokens& l)
{
    QList<int> at;
    for (int i = 0; i < l.size(); ++i) {
        if (l[i].isOp(","))
            at.append(i);
    }
    return splitAt(l, at);
}

// Forward declarations, since expressions and statements contain each other through subqueries.
Tokens expression(const Tokens& l, bool condition);
Tokens statementTokens(const Tokens& l);

bool isSubquery(const Token& g)
{
    return g.type == Token::Group && !g.items.isEmpty() && g.items[0].isWord("SELECT");
}

// Each comma-separated item is parsed as a value, so "f(a = 1)" passes -(a = 1).
Tokens valueList(const Tokens& l)
{
    Tokens out;
    const QList<Tokens> items = splitCommas(l);
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(op(QStringLiteral(",")));
        out += expression(items[i], false);
    }
    return out;
}

// An operand without comparisons or logic at its top: function arguments and parentheses inside.
Tokens atom(const Tokens& l, bool condition)
{
    // Bare parentheses keep the caller's mode, so "WHERE (a = 1)" stays a plain SQLite condition.
    if (l.size() == 1 && l[0].type == Token::Group && !isSubquery(l[0]))
        return {group(expression(l[0].items, condition))};
    Tokens out;
    bool opaque = false;
    for (int i = 0; i < l.size(); ++i) {
        const Token& t = l[i];
        // Once CASE appears, the rest of the operand is copied untouched, including any groups.
        opaque = opaque || t.isWord("CASE");
        if (t.type != Token::Group || opaque) {
            out.append(t);
            continue;
        }
        if (isSubquery(t)) {
            out.append(group(statementTokens(t.items)));
        } else if (i > 0 && l[i - 1].isWord("jet_iif")) {
            const QList<Tokens> args = splitCommas(t.items);
            Tokens inner;
            for (int a = 0; a < args.size(); ++a) {
                if (a > 0)
                    inner.append(op(QStringLiteral(",")));
                inner += expression(args[a], a == 0);
            }
            out.append(group(inner));
        } else if (i > 0 && l[i - 1].type == Token::Word && !isKeyword(l[i - 1])) {
            out.append(group(valueList(t.items)));
        } else {
            out.append(group(expression(t.items, false)));
        }
    }
    // "EXISTS (subquery)" used as a value gets the -1/0 form as well.
    if (!condition && l.size() == 2 && l[0].isWord("EXISTS"))
        return negated(out);
    return out;
}

// A comparison at the top of l: [start, end) of its operator, or start -1.
void findComparison(const Tokens& l, int* start, int* end)
{
    *start = -1;
    // Keeps the last comparison operator found at the top level, together with a NOT before LIKE,
    // IN or BETWEEN, or a NOT after IS.
    for (int i = 0; i < l.size(); ++i) {
        const Token& t = l[i];
        int s = i;
        int e = i + 1;
        if (isComparisonOp(t) || t.isWord("LIKE") || t.isWord("IN") || t.isWord("BETWEEN")) {
            if (i > 0 && l[i - 1].isWord("NOT"))
                s = i - 1;
        } else if (t.isWord("IS")) {
            if (i + 1 < l.size() && l[i + 1].isWord("NOT"))
                e = i + 2;
        } else {
            continue;
        }
        *start = s;
        *end = e;
        // The first BETWEEN ends the search, so comparisons in its bounds are never taken as the
        // operator.
        if (t.isWord("BETWEEN"))
            return; // its And belongs to it
    }
}

Tokens predicate(const Tokens& l, bool condition)
{
    int s = -1;
    int e = -1;
    findComparison(l, &s, &e);
    // With no operator, or an operator as the first token, the tokens are parsed as an operand.
    if (s <= 0)
        return atom(l, condition);
    const Tokens left = slice(l, 0, s);
    const Tokens right = slice(l, e, int(l.size()));
    // The operator's last token: LIKE for "NOT LIKE", NOT for "IS NOT". This is why NOT appears in
    // the LIKE/IS test below.
    const Token& opTok = l[e - 1];
    Tokens out = expression(left, false);
    const Tokens opTokens = slice(l, s, e);
    if (opTok.isWord("IN") || opTok.isWord("BETWEEN")) {
        // For In and Between the collation is added to the left side, unless that side is a column
        // or a plain literal.
        if (!isColumn(left) && !isPlainLiteral(left))
            out = collated(out);
        out += opTokens;
        if (opTok.isWord("IN") && right.size() == 1 && right[0].type == Token::Group) {
            out.append(isSubquery(right[0]) ? group(statementTokens(right[0].items))
                                            : group(valueList(right[0].items)));
        } else if (opTok.isWord("BETWEEN")) {
            int andAt = -1;
            // The first AND in the right side splits the two bounds; without one it is a syntax
            // error.
            for (int i = 0; i < right.size() && andAt < 0; ++i)
                andAt = right[i].isWord("AND") ? i : -1;
            if (andAt < 0)
                syntaxError();
            out += expression(slice(right, 0, andAt), false);
            out.append(right[andAt]);
            out += expression(slice(right, andAt + 1, int(right.size())), false);
        } else {
            out += right;
        }
    } else if (opTok.isWord("LIKE") || opTok.isWord("IS") || opTok.isWord("NOT")) {
        out += opTokens;
        out += expression(right, false);
    } else {
        out += opTokens;
        Tokens r = expression(right, false);
        out += needsCollation(left, right) ? collated(r) : r;
    }
    // As a value, "a = 1" goes out as "-(a = 1)".
    return condition ? out : negated(out);
}

Tokens expression(const Tokens& l, bool condition)
{
    if (l.isEmpty())
        return l;
    // Splitting at Or before And makes And bind tighter: "a OR b AND c" gives the parts "a" and "b
    // AND c". Each part is a condition, and the whole is negated once if a value is wanted.
    for (const char* w : {"OR", "AND"}) {
        const QList<int> at = splitPoints(l, w);
        if (at.isEmpty())
            continue;
        const QList<Tokens> parts = splitAt(l, at);
        Tokens out;
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                out.append(word(QString::fromLatin1(w)));
            out += expression(parts[i], true);
        }
        return condition ? out : negated(out);
    }
    // Not is checked after the splits, so in "NOT a OR b" it applies only to "a".
    if (l[0].isWord("NOT")) {
        Tokens out{l[0]};
        out += expression(slice(l, 1, int(l.size())), true);
        return condition ? out : negated(out);
    }
    return predicate(l, condition);
}

// The clauses of a statement and what their expressions are.
enum class Clause { Other, Values, Condition, Set, From, Insert };

bool startsClause(const Tokens& l, int i, Clause* kind)
{
    const Token& t = l[i];
    if (t.type != Token::Word)
        return false;
    const bool by = i + 1 < l.size() && l[i + 1].isWord("BY");
    // ORDER and GROUP start a clause only when BY follows.
    if (t.isWord("SELECT") || ((t.isWord("ORDER") || t.isWord("GROUP")) && by))
        *kind = Clause::Values;
    else if (t.isWord("WHERE") || t.isWord("HAVING") || t.isWord("ON"))
        *kind = Clause::Condition;
    else if (t.isWord("SET"))
        *kind = Clause::Set;
    else if (t.isWord("FROM") || t.isWord("JOIN") || t.isWord("INNER") || t.isWord("LEFT") ||
             t.isWord("RIGHT") || t.isWord("OUTER") || t.isWord("FULL") || t.isWord("CROSS"))
        *kind = Clause::From;
    else if (t.isWord("VALUES"))
        *kind = Clause::Insert;
    else if (t.isWord("UNION") || t.isWord("LIMIT") || t.isWord("OFFSET") || t.isWord("INSERT") ||
             t.isWord("UPDATE") || t.isWord("DELETE") || t.isWord("INTO"))
        *kind = Clause::Other;
    else
        return false;
    return true;
}

// A select or order list: each item a value, its alias or direction kept apart.
Tokens listItems(const Tokens& l)
{
    // An item's value ends at AS or COLLATE, or before a trailing ASC/DESC: "a = b AS x" becomes
    // "-(a = b) AS x". The rest is copied.
    Tokens out;
    const QList<Tokens> items = splitCommas(l);
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(op(QStringLiteral(",")));
        const Tokens& item = items[i];
        int end = int(item.size());
        for (int k = 0; k < item.size(); ++k) {
            if (item[k].isWord("AS") || item[k].isWord("COLLATE")) {
                end = k;
                break;
            }
        }
        if (end == item.size() && end > 0 && (item[end - 1].isWord("ASC") || item[end - 1].isWord("DESC")))
            --end;
        // An item that is only DISTINCT is copied as is, not parsed.
        if (end == 1 && item[0].isWord("DISTINCT"))
            end = 0;
        int begin = 0;
        while (begin < end && (item[begin].isWord("DISTINCT") || item[begin].isWord("ALL")))
            out.append(item[begin++]);
        out += expression(slice(item, begin, end), false);
        out += slice(item, end, int(item.size()));
    }
    return out;
}

// The first "=" of each item is the assignment and only what follows it is parsed as a value: "a =
// b > 1" becomes "a = -(b > 1)". Items without "=" are copied.
Tokens setItems(const Tokens& l)
{
    Tokens out;
    const QList<Tokens> items = splitCommas(l);
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(op(QStringLiteral(",")));
        const Tokens& item = items[i];
        int eq = -1;
        for (int k = 0; k < item.size() && eq < 0; ++k)
            eq = item[k].isOp("=") ? k : -1;
        if (eq < 0) {
            out += item;
            continue;
        }
        out += slice(item, 0, eq + 1);
        out += expression(slice(item, eq + 1, int(item.size())), false);
    }
    return out;
}

Tokens clauseBody(Clause kind, const Tokens& body)
{
    switch (kind) {
    case Clause::Values:
        return listItems(body);
    case Clause::Condition:
        return expression(body, true);
    case Clause::Set:
        return setItems(body);
    case Clause::From:
    case Clause::Other:
    case Clause::Insert:
        break;
    }
    // In FROM, every group is a statement (subquery or parenthesised join). After VALUES, groups
    // are value lists. Elsewhere only subqueries are processed.
    Tokens out;
    for (const Token& t : body) {
        if (t.type != Token::Group)
            out.append(t);
        else if (kind == Clause::From || isSubquery(t))
            out.append(group(statementTokens(t.items)));
        else if (kind == Clause::Insert)
            out.append(group(valueList(t.items)));
        else
            out.append(t);
    }
    return out;
}

// Tokens before the first clause word count as Other and are copied. Example: "UPDATE t SET a = b
// > 1 WHERE c" gives Other "UPDATE t", Set, then Condition.
Tokens statementTokens(const Tokens& l)
{
    Tokens out;
    Clause kind = Clause::Other;
    int i = 0;
    const int n = int(l.size());
    while (i < n) {
        Clause next = kind;
        int j = i;
        // The clause word (and BY) go out as they are.
        if (startsClause(l, i, &next)) {
            kind = next;
            out.append(l[i++]);
            // BY is copied with its ORDER or GROUP so that it does not become part of the list
            // body.
            if (i < n && l[i].isWord("BY") && (l[i - 1].isWord("ORDER") || l[i - 1].isWord("GROUP")))
                out.append(l[i++]);
            j = i;
        }
        Clause ignored;
        while (j < n && !startsClause(l, j, &ignored))
            ++j;
        out += clauseBody(kind, slice(l, i, j));
        i = j;
    }
    return out;
}

} // namespace

// A whole statement, parsed clause by clause.
QList<Token> applyJetLogic(const QList<Token>& statement)
{
    return statementTokens(statement);
}

// A lone expression; condition chooses whether a top-level truth value keeps SQLite's form (true)
// or becomes -1/0 (false).
QList<Token> applyJetLogic(const QList<Token>& expr, bool condition)
{
    return expression(expr, condition);
}

} // namespace jet::detail
