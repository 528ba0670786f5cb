// The rules that turn Jet SQL into SQLite SQL.
#include "JetSql.h"

#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetSqlInternal.h"
#include "JetSqlLogic.h"
#include "JetSqlTokens.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace jet {

namespace {

using namespace detail;

// Lower-case names of the Jet functions that rewrite renames when a group follows them; the call
// then goes out as "jet_" plus the lower-case name, so "Left(x, 2)" becomes "jet_left(x, 2)". A
// name missing from this set passes through unchanged.
const QSet<QString>& jetFunctions()
{
    // A function-local static, so the set is built once on first use and C++ makes that first
    // initialisation safe across threads.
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

// Turns every run "a & b & c" between boundaries into jet_cat(a, b, c).
QList<Token> joinAmpersands(const QList<Token>& l)
{
    // Fast path: a list with no & at this level comes back unchanged. Nested groups get their own
    // pass, because rewrite calls this function at every depth.
    bool any = false;
    for (const Token& t : l)
        any = any || t.isOp("&");
    if (!any)
        return l;
    QList<Token> out;
    int i = 0;
    const int n = int(l.size());
    while (i < n) {
        // Tokens for which isBoundary holds are copied as they are and split the list into runs,
        // so an & never joins across them.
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
            // The whole run turns into one group whose items are the operands separated by commas.
            // An operand may span several tokens: "x + 1 & y" becomes jet_cat(x + 1, y), so & ends
            // up binding looser than everything else in the run.
            Token args;
            args.type = Token::Group;
            bool operandEmpty = true;
            for (int k = i; k < j; ++k) {
                if (l[k].isOp("&")) {
                    // An & with no operand before it, as in "& a" or "a & & b", is a syntax error.
                    if (operandEmpty)
                        syntaxError();
                    args.items.append(op(QStringLiteral(",")));
                    operandEmpty = true;
                } else {
                    args.items.append(l[k]);
                    operandEmpty = false;
                }
            }
            // A trailing & such as "a &" leaves the last operand empty and is a syntax error as
            // well.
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
        // Only ORDER or GROUP directly followed by BY starts a list; ORDER on its own is copied
        // like any other token.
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
            // ORDER ends a GROUP BY list, so in "GROUP BY a ORDER BY b" the outer loop picks up
            // the second list on its next turn.
            return t.isWord("HAVING") || t.isWord("UNION") || t.isWord("LIMIT") || t.isWord("ORDER") ||
                   t.isOp(";");
        };
        while (i < n && !endsList(l[i])) {
            int j = i;
            // A term runs up to the next comma or the end of the list.
            while (j < n && !endsList(l[j]) && !l[j].isOp(","))
                ++j;
            int termEnd = j;
            // A trailing ASC or DESC stays after the collation: "name DESC" becomes "name COLLATE
            // JETPL DESC".
            if (termEnd > i && (l[termEnd - 1].isWord("ASC") || l[termEnd - 1].isWord("DESC")))
                --termEnd;
            bool hasCollate = false;
            for (int k = i; k < termEnd; ++k) {
                out.append(l[k]);
                hasCollate = hasCollate || l[k].isWord("COLLATE");
            }
            // A term that already names a collation is left alone, and an empty term (as in ",,")
            // gets nothing added.
            if (!hasCollate && termEnd > i) {
                out.append(word(QStringLiteral("COLLATE")));
                out.append(word(QString::fromLatin1(detail::kCollation)));
            }
            for (int k = termEnd; k < j; ++k)
                out.append(l[k]);
            // The comma goes out with the term before it, and scanning resumes at the next term.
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
    // The hook runs first on every token. When it returns true it has already written its output
    // and may have moved i past the tokens it used.
    QList<Token> l;
    const int n = int(in.size());
    // Holds the count from TOP n at this nesting level. A TOP in a subquery is handled by the
    // recursive call for its group, so its LIMIT stays inside that group.
    std::optional<QString> limit;
    for (int i = 0; i < n; ++i) {
        const Token& t = in[i];
        if (hook && hook(l, in, i))
            continue;
        // Groups are rewritten recursively with the same hook, so every rule also applies inside
        // parentheses and subqueries.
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
        // Everything between DELETE and FROM is dropped: "DELETE t.* FROM t" becomes "DELETE FROM
        // t". With no FROM nothing is skipped.
        if (up == QLatin1String("DELETE")) {
            // "DELETE * FROM t" and "DELETE t.* FROM t": the target list goes.
            l.append(t);
            int j = i + 1;
            while (j < n && !in[j].isWord("FROM"))
                ++j;
            if (j < n)
                i = j - 1;
            continue;
        }
        // DISTINCTROW is dropped, while DISTINCT and ALL are kept. "TOP 5" is removed here and
        // comes back at the end as "LIMIT 5"; TOP n PERCENT is a syntax error.
        if (up == QLatin1String("SELECT")) {
            l.append(t);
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
            if (j + 1 < n && in[j].isWord("TOP") && in[j + 1].type == Token::Num) {
                limit = in[j + 1].text;
                j += 2;
                if (j < n && in[j].isWord("PERCENT"))
                    syntaxError();
            }
            i = j - 1;
            continue;
        }
        // A word after a dot is a column name, as in "t.Mod" or "t.True", so none of the keyword
        // or function rules apply to it.
        if (precededByDot(in, i)) {
            l.append(t);
            continue;
        }
        // True and False become the numbers -1 and 0 unless a group follows, which would make them
        // a call.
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
        // The set lookup uses the lower-case text, so "LEFT(" and "left(" both become jet_left.
        if (followedByGroup(in, i) && jetFunctions().contains(t.text.toLower())) {
            l.append(word(QStringLiteral("jet_") + t.text.toLower()));
            continue;
        }
        l.append(t);
    }
    // Both passes run after the word rules and only on this level's tokens, because each nested
    // group was already finished by its own recursive call.
    l = collateOrderTerms(l);
    l = joinAmpersands(l);
    // LIMIT is placed before a trailing ';' if there is one: "SELECT TOP 5 * FROM t;" becomes
    // "SELECT * FROM t LIMIT 5;".
    if (limit) {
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

// Runs on the translated tokens. It records the upper-cased first word, and for a SELECT decides
// whether the statement reads one plain table.
void analyze(const QList<Token>& l, detail::SqlInfo& info)
{
    if (!l.isEmpty() && l[0].type == Token::Word)
        info.firstWord = l[0].text.toUpper();
    if (info.firstWord != QLatin1String("SELECT"))
        return;
    // Only tokens at the top level are seen, so a FROM inside a subquery group never counts as
    // this statement's FROM.
    int from = -1;
    bool simple = true;
    // The jet_ names appear here because analyze runs after rewrite has renamed First and Last.
    static const QSet<QString> aggregates = {QStringLiteral("count"),    QStringLiteral("sum"),
                                             QStringLiteral("avg"),      QStringLiteral("min"),
                                             QStringLiteral("max"),      QStringLiteral("jet_first"),
                                             QStringLiteral("jet_last"), QStringLiteral("group_concat"),
                                             QStringLiteral("total"),    QStringLiteral("cursum")};
    for (int i = 0; i < l.size(); ++i) {
        const Token& t = l[i];
        if (t.isWord("FROM") && from < 0)
            from = i;
        if (t.isWord("DISTINCT") || t.isWord("GROUP") || t.isWord("UNION") || t.isWord("HAVING") ||
            t.isWord("INTERSECT") || t.isWord("EXCEPT"))
            simple = false;
        // Aggregate calls count only before FROM, in the select list; an aggregate inside WHERE
        // does not clear simple.
        if (from < 0 && t.type == Token::Word && followedByGroup(l, i) &&
            aggregates.contains(t.text.toLower()))
            simple = false;
    }
    if (from < 0 || !simple)
        return;
    // The FROM list runs up to WHERE, ORDER, LIMIT or ';'.
    int end = from + 1;
    while (end < l.size() && !l[end].isWord("WHERE") && !l[end].isWord("ORDER") && !l[end].isWord("LIMIT") &&
           !l[end].isOp(";"))
        ++end;
    // One table takes 1 to 3 tokens: "t", "t k" or "t AS k". Any other count, such as "a, b" (3
    // tokens but no AS) or a join, is rejected below.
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
    if (count >= 2 && isBoundary(l[from + 2]) && !l[from + 2].isWord("AS"))
        return;
    info.singleTable = true;
    info.table = table.text;
}

// Counts Param tokens at every depth: "WHERE a IN (?, ?) AND b = ?" gives 3.
int countParams(const QList<Token>& l)
{
    int n = 0;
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

// Doubles each embedded double quote and wraps the result: a"b becomes "a""b".
QString quoteName(const QString& name)
{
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
    thread_local QHash<QString, Cached> cache;
    // The '1' or '0' prefix keeps the with-rowid and without-rowid translations of the same text
    // apart.
    const QString key = (addRowid ? QLatin1Char('1') : QLatin1Char('0')) + jetSql;
    if (auto it = cache.constFind(key); it != cache.constEnd()) {
        if (info)
            *info = it->info;
        return it->sql;
    }
    SqlInfo local;
    const QString out = translateUncached(jetSql, &local, addRowid);
    // Once the cache holds 512 entries it is emptied all at once rather than trimmed, so it never
    // grows past that size. If translateUncached does not return, nothing is stored.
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
    // Steps run in this order: tokenize, nest parentheses into groups, strip trailing semicolons,
    // reject any semicolon left at the top level, rewrite, apply the Jet truth rules, analyze,
    // count parameters, optionally add the rowid, then emit.
    QList<Token> l = nest(tokenize(jetSql));
    while (!l.isEmpty() && l.last().isOp(";"))
        l.removeLast();
    // Only top-level tokens are checked here; a ';' left after the trailing ones were removed
    // means a second statement, which raises ErrCharactersAfterEnd.
    for (const Token& t : l) {
        if (t.isOp(";"))
            raise(ErrCharactersAfterEnd, QStringLiteral("DAO.Database"));
    }
    l = applyJetLogic(rewrite(l, {}));
    SqlInfo local;
    SqlInfo& in = info ? *info : local;
    analyze(l, in);
    in.paramCount = countParams(l);
    // Both tokens are inserted at the same index, so the comma ends up before the word: "SELECT a
    // FROM t" becomes "SELECT a , _rowid_ FROM t".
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

// Parsed as a condition (applyJetLogic with true), so the top-level truth value stays in SQLite's
// form. Each field name the callback knows becomes "(?n COLLATE JETPL)" with n = index + 1, so
// index 0 gives ?1.
QString translateCriteria(const QString& criteria, const std::function<int(const QString&)>& fieldIndex)
{
    // A field becomes its numbered parameter compared in the Polish order.
    auto parameter = [](int idx) {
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
        if (t.type != Token::Word && t.type != Token::Name)
            return false;
        // Names after a dot, function names and boundary words are left for rewrite's own rules.
        if (precededByDot(l, i) || (t.type == Token::Word && (followedByGroup(l, i) || isBoundary(t))))
            return false;
        if (t.isWord("NULL") || t.isWord("TRUE") || t.isWord("FALSE") || t.isWord("MOD"))
            return false;
        QString name = t.text;
        int used = i;
        // For "t.f" the qualified text is tried first, then just "f". On a match all three tokens
        // are consumed and i is left on the last one, because the rewrite loop adds one
        // afterwards.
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
                i = used;
                return true;
            }
        }
        // If "t.f" did not match, the bare first name is still tried. A hit here replaces only
        // "t", and ". f" are copied after the parameter.
        const int idx = fieldIndex(name);
        if (idx < 0)
            return false;
        out.append(parameter(idx));
        return true;
    };
    return emitAll(applyJetLogic(rewrite(nest(tokenize(criteria)), hook), true));
}

// Works on flat tokens before nesting, so "(" here is an Op token. The field is inserted before a
// comparison only where an operand is expected: at the start, or after And, Or, Not or "(".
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
    // Example: "Is Null Or >0" becomes "field Is Null Or field > 0". In "x > 1", "x" clears the
    // flag, so nothing is inserted before ">".
    bool expectOperand = true;
    for (const Token& t : flat) {
        if (expectOperand && isComparison(t))
            withField.append(f);
        withField.append(t);
        expectOperand = t.isWord("AND") || t.isWord("OR") || t.isWord("NOT") || t.isOp("(");
    }
    return emitAll(applyJetLogic(rewrite(nest(withField), {}), true));
}

// Parsed as a value (condition false), so a comparison in a default yields -1 or 0.
QString translateExpression(const QString& expression)
{
    return emitAll(applyJetLogic(rewrite(nest(tokenize(expression)), {}), false));
}

} // namespace detail

// Uses the per-thread cache, with no SqlInfo and no rowid column.
QString TranslateSql(const QString& jetSql)
{
    return detail::translate(jetSql);
}

} // namespace jet
