#include "JetSalvageNames.h"

#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetSalvageSchema.h"
#include "JetSchema.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

// What a CREATE text makes: its kind ("table", "index", "view", "trigger") and the name as written,
// without quotes. Empty when the text does not begin as such a statement.
struct Created
{
    QString kind;
    QString name;
};

// The words of a statement's text in order: names (quotes removed, doubled quotes as one) and single
// characters of punctuation; comments and spaces skipped. Empty at the end.
class Words
{
public:
    explicit Words(const QString& sql) : m_sql(sql) {}

    QString next()
    {
        m_quoted = false;
        skip();
        const QString& sql = m_sql;
        qsizetype& i = m_i;
        const qsizetype n = sql.size();
        if (i >= n)
            return QString();
        const QChar c = sql[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') ||
            c == QLatin1Char('\'')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString w;
            for (++i; i < n; ++i) {
                if (sql[i] != close) {
                    w += sql[i];
                } else if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                    w += close;
                    ++i;
                } else {
                    ++i;
                    m_quoted = true;
                    m_string = c == QLatin1Char('\'');
                    return w;
                }
            }
            return QString(); // not closed
        }
        const qsizetype from = i;
        while (i < n &&
               (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')))
            ++i;
        if (i == from)
            ++i;
        return sql.mid(from, i - from);
    }
    // The next character after spaces and comments ('\0' at the end), not taken.
    QChar peek()
    {
        skip();
        return m_i < m_sql.size() ? m_sql[m_i] : QChar();
    }
    // The last word was quoted; a string literal ('...') when m_string.
    bool quoted() const { return m_quoted; }
    bool string() const { return m_quoted && m_string; }
    bool atEnd()
    {
        skip();
        return m_i >= m_sql.size();
    }

private:
    void skip()
    {
        const QString& sql = m_sql;
        const qsizetype n = sql.size();
        while (m_i < n) {
            if (sql[m_i].isSpace()) {
                ++m_i;
            } else if (sql.mid(m_i, 2) == QLatin1String("--")) {
                while (m_i < n && sql[m_i] != QLatin1Char('\n'))
                    ++m_i;
            } else if (sql.mid(m_i, 2) == QLatin1String("/*")) {
                const qsizetype end = sql.indexOf(QLatin1String("*/"), m_i + 2);
                m_i = end < 0 ? n : end + 2;
            } else {
                break;
            }
        }
    }
    const QString& m_sql;
    qsizetype m_i = 0;
    bool m_quoted = false;
    bool m_string = false;
};

Created created(const QString& sql)
{
    Words words(sql);
    const auto word = [&] { return words.next(); };
    if (!same(word(), QStringLiteral("CREATE")))
        return {};
    QString kind = word();
    if (same(kind, QStringLiteral("TEMP")) || same(kind, QStringLiteral("TEMPORARY")))
        kind = word();
    if (same(kind, QStringLiteral("UNIQUE")))
        kind = word();
    kind = kind.toLower();
    if (kind != QLatin1String("table") && kind != QLatin1String("index") && kind != QLatin1String("view") &&
        kind != QLatin1String("trigger"))
        return {};
    QString name = word();
    if (same(name, QStringLiteral("IF"))) {
        word(); // NOT
        word(); // EXISTS
        name = word();
    }
    if (words.peek() == QLatin1Char('.')) {
        word();
        name = word();
    }
    return {kind, name};
}

const CatalogueEntry* findOwn(const std::vector<CatalogueEntry>& expected, const QString& type,
                              const QString& name)
{
    for (const CatalogueEntry& x : expected) {
        if (x.type == type && same(x.name, name) && !x.sql.isEmpty())
            return &x;
    }
    return nullptr;
}

bool isTable(const CatalogueEntry& e)
{
    return e.type == QLatin1String("table") &&
           !e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// True when each column a table text makes is one of the program's table's (mine), its name a character
// or two off at most; a text that makes no table leaves it to the rows.
bool columnsFit(sqlite3* scratch, const QString& sql, const QStringList& mine)
{
    const QStringList file = textColumns(scratch, sql);
    const std::vector<int> m = matchColumns(file, mine);
    return file.size() <= mine.size() && std::all_of(m.begin(), m.end(), [](int i) { return i >= 0; });
}

// A word of a text as it stands there: a collation name or a function called.
struct TextWord
{
    QString word;
    bool collation;
};

// The collations a text names (after COLLATE) and the functions it calls where a table's text runs
// expressions (its checks and defaults) or an index's its terms, in order.
std::vector<TextWord> calledWords(const QString& sql)
{
    std::vector<TextWord> out;
    Words words(sql);
    const Created what = created(sql);
    const bool index = what.kind == QLatin1String("index");
    if (!index && what.kind != QLatin1String("table"))
        return out;
    // Depths of the parentheses that hold expressions: those opened after CHECK or DEFAULT, an
    // index's term list, and all inside them.
    std::vector<bool> expression;
    QString last;
    bool afterOn = false;
    while (!words.atEnd()) {
        const QString w = words.next();
        const bool name = !words.quoted() && !w.isEmpty() && (w[0].isLetter() || w[0] == QLatin1Char('_'));
        if (same(last, QStringLiteral("COLLATE")) && !words.string()) {
            out.push_back({w, true});
        } else if (w == QLatin1String("(")) {
            const bool opens = same(last, QStringLiteral("CHECK")) || same(last, QStringLiteral("DEFAULT")) ||
                               (index && afterOn && expression.empty());
            expression.push_back(opens || (!expression.empty() && expression.back()));
        } else if (w == QLatin1String(")")) {
            if (!expression.empty())
                expression.pop_back();
        } else if (name && !expression.empty() && expression.back() && words.peek() == QLatin1Char('(')) {
            const QByteArray u = w.toUtf8();
            if (!sqlite3_keyword_check(u.constData(), int(u.size())))
                out.push_back({w, false});
        }
        if (same(w, QStringLiteral("ON")) && !words.quoted())
            afterOn = true;
        last = words.quoted() ? QString() : w;
    }
    return out;
}

} // namespace

QStringList unknownWords(sqlite3* db, const QStringList& texts)
{
    QStringList out;
    QSet<QString> checked;
    for (const QString& sql : texts) {
        for (const TextWord& t : calledWords(sql)) {
            const QString key = (t.collation ? QLatin1Char('c') : QLatin1Char('f')) + t.word.toCaseFolded();
            if (checked.contains(key))
                continue;
            checked.insert(key);
            bool known = false;
            if (t.collation) {
                // Reading a catalogue lists the collations it names whether or not they are there: only a
                // comparison by one tells.
                sqlite3_stmt* st = nullptr;
                const QByteArray q =
                    QStringLiteral("SELECT 'a' = 'b' COLLATE %1").arg(quoteName(t.word)).toUtf8();
                known = sqlite3_prepare_v2(db, q.constData(), int(q.size()), &st, nullptr) == SQLITE_OK;
                sqlite3_finalize(st);
            } else {
                Stmt k(db, "SELECT 1 FROM pragma_function_list WHERE name = ?1 COLLATE NOCASE", kEngine);
                k.bind(1, t.word);
                known = k.step();
            }
            if (!known)
                out << t.word;
        }
    }
    return out;
}

bool nearName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    int differ = 0;
    for (qsizetype i = 0; i < a.size() && differ <= 2; ++i)
        differ += a[i].toLower() != b[i].toLower() ? 1 : 0;
    return differ <= 2;
}

QString knownType(const QString& type)
{
    static const QStringList types{QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("view"),
                                   QStringLiteral("trigger")};
    for (const QString& t : types) {
        if (same(type, t))
            return t;
    }
    QString found;
    for (const QString& t : types) {
        if (!nearName(type, t))
            continue;
        if (!found.isEmpty())
            return QString();
        found = t;
    }
    return found;
}

std::vector<int> matchColumns(const QStringList& file, const QStringList& own)
{
    std::vector<int> out(std::size_t(file.size()), -1);
    std::vector<bool> taken(std::size_t(own.size()), false);
    for (qsizetype i = 0; i < file.size(); ++i) {
        for (qsizetype j = 0; j < own.size(); ++j) {
            if (!taken[std::size_t(j)] && same(file[i], own[j])) {
                out[std::size_t(i)] = int(j);
                taken[std::size_t(j)] = true;
                break;
            }
        }
    }
    // A damaged name: the only column the text lacks near it, near no other column of the text.
    std::vector<int> near(std::size_t(file.size()), -1);
    std::vector<int> claims(std::size_t(own.size()), 0);
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (out[std::size_t(i)] >= 0)
            continue;
        int count = 0;
        for (qsizetype j = 0; j < own.size(); ++j) {
            if (!taken[std::size_t(j)] && nearName(file[i], own[j])) {
                near[std::size_t(i)] = int(j);
                ++count;
            }
        }
        if (count != 1)
            near[std::size_t(i)] = -1;
        else
            ++claims[std::size_t(near[std::size_t(i)])];
    }
    for (qsizetype i = 0; i < file.size(); ++i) {
        const int j = near[std::size_t(i)];
        if (j >= 0 && claims[std::size_t(j)] == 1)
            out[std::size_t(i)] = j;
    }
    return out;
}

std::vector<CatalogueEntry> expectedCatalogue(const QList<TableDef>& structure, int pageSize)
{
    ScratchDb scratch(false);
    sqlite3* db = scratch.db;
    exec(db, QStringLiteral("PRAGMA page_size = %1").arg(pageSize), kEngine);
    // The steps of creating a database and its tables, so that the root pages come out the same.
    ensureMetadata(db);
    exec(db, QStringLiteral("INSERT INTO dzsys_props (name, value) VALUES ('format', '1')"), kEngine);
    for (const TableDef& t : structure) {
        exec(db, createTableSql(t), kEngine);
        createTableIndexes(db, t);
        createYesNoTriggers(db, t);
        writeFieldMetadata(db, t);
    }
    std::vector<CatalogueEntry> out;
    Stmt s(db, "SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master ORDER BY rowid", kEngine);
    while (s.step())
        out.push_back({s.text(0), s.text(1), s.text(2), quint32(s.int64(3)), s.text(4)});
    return out;
}

namespace {

// The columns of the program's tables, by name, each tried out in scratch once.
class OwnColumns
{
public:
    explicit OwnColumns(sqlite3* scratch) : m_scratch(scratch) {}
    const QStringList& of(const CatalogueEntry& own)
    {
        auto it = m_columns.find(own.name);
        if (it == m_columns.end())
            it = m_columns.insert(own.name, textColumns(m_scratch, own.sql));
        return *it;
    }

private:
    sqlite3* m_scratch;
    QHash<QString, QStringList> m_columns;
};

// The type: its word, case aside or a character or two off; else what its text makes.
void settleTypes(std::vector<CatalogueEntry>& entries, QList<RepairCorrection>& out)
{
    for (CatalogueEntry& e : entries) {
        QString type = knownType(e.type);
        if (type.isEmpty())
            type = created(e.sql).kind;
        if (!type.isEmpty() && type != e.type) {
            out.append({QStringLiteral("type"), e.name, e.type, type});
            e.type = type;
        }
    }
}

// The program's table a table entry's words name: one of them that is a program's table no other entry
// is; else the only program's table the catalogue lacks whose name is a character or two off one of the
// words and whose columns the text's fit. Empty when none.
QString ownTableName(const CatalogueEntry& e, const QStringList& words,
                     const std::vector<CatalogueEntry>& expected, const QHash<QString, int>& tables,
                     OwnColumns& ownColumns, sqlite3* scratch)
{
    for (const QString& w : words) {
        const CatalogueEntry* own = findOwn(expected, e.type, w);
        if (own && tables.value(own->name.toLower()) <= (same(e.name, own->name) ? 1 : 0))
            return own->name;
    }
    const CatalogueEntry* found = nullptr;
    int count = 0;
    for (const CatalogueEntry& x : expected) {
        if (!isTable(x) || x.sql.isEmpty() ||
            std::none_of(words.begin(), words.end(), [&](const QString& w) { return nearName(w, x.name); }) ||
            tables.value(x.name.toLower()) > 0 || !columnsFit(scratch, e.sql, ownColumns.of(x)))
            continue;
        found = &x;
        ++count;
    }
    return count == 1 ? found->name : QString();
}

// A table's name: its name, its table's name and the name its text makes, checked against each other
// and the program's tables (ownTableName); else the word two of the three agree on. Gives each other
// word of a table, in lower case, with the name it was given.
std::vector<std::pair<QString, QString>> settleTableNames(std::vector<CatalogueEntry>& entries,
                                                          const std::vector<CatalogueEntry>& expected,
                                                          OwnColumns& ownColumns, sqlite3* scratch,
                                                          QHash<QString, int>& tables,
                                                          QList<RepairCorrection>& out)
{
    std::vector<std::pair<QString, QString>> others;
    for (const CatalogueEntry& e : entries) {
        if (e.type == QLatin1String("table"))
            ++tables[e.name.toLower()];
    }
    for (CatalogueEntry& e : entries) {
        if (!isTable(e))
            continue;
        QStringList words{e.name, e.table};
        const QString inText = created(e.sql).name;
        if (!inText.isEmpty())
            words << inText;
        QString name = ownTableName(e, words, expected, tables, ownColumns, scratch);
        const bool own = !name.isEmpty();
        for (const QString& w : std::as_const(words)) {
            if (name.isEmpty() &&
                std::count_if(words.begin(), words.end(), [&](const QString& o) { return same(o, w); }) >= 2)
                name = w;
        }
        if (name.isEmpty())
            name = e.name;
        // Told only where the table is made as the program's; another table whose words disagree is
        // made from its text only when the text makes it under its name.
        const auto off =
            std::find_if(words.begin(), words.end(), [&](const QString& w) { return !same(w, name); });
        if (own && off != words.end())
            out.append({QStringLiteral("name"), name, *off, name});
        for (const QString& w : std::as_const(words)) {
            if (!same(w, name))
                others.emplace_back(w.toLower(), name);
        }
        if (!same(e.name, name)) {
            --tables[e.name.toLower()];
            ++tables[name.toLower()];
        }
        e.name = name;
        e.table = name;
    }
    return others;
}

// Indexes and triggers: on the table as named now (a word no table has that a table's entry gave); a
// program's own object a character or two off is that object (made from the structure).
void settleObjectNames(std::vector<CatalogueEntry>& entries, const std::vector<CatalogueEntry>& expected,
                       const std::vector<std::pair<QString, QString>>& others,
                       const QHash<QString, int>& tables, QList<RepairCorrection>& out)
{
    QHash<QString, QString> renamed;
    for (const auto& [was, now] : others) {
        if (tables.value(was) == 0)
            renamed.insert(was, now);
    }
    QHash<QString, int> objects;
    for (const CatalogueEntry& e : entries)
        ++objects[e.name.toLower()];
    const auto namedObject = [&](const QString& name) { return objects.value(name.toLower()) > 0; };
    for (CatalogueEntry& e : entries) {
        if (e.type != QLatin1String("index") && e.type != QLatin1String("trigger"))
            continue;
        e.table = renamed.value(e.table.toLower(), e.table);
        if (findOwn(expected, e.type, e.name))
            continue;
        const QString inText = created(e.sql).name;
        for (const CatalogueEntry& x : expected) {
            if (x.type == e.type && same(x.table, e.table) && !x.sql.isEmpty() &&
                (nearName(e.name, x.name) || same(inText, x.name)) && !namedObject(x.name)) {
                out.append({QStringLiteral("name"), e.table, e.name, x.name});
                --objects[e.name.toLower()];
                ++objects[x.name.toLower()];
                e.name = x.name;
                break;
            }
        }
    }
}

// The columns of the program's tables whose names are a character or two off the program's.
void tellColumns(const std::vector<CatalogueEntry>& entries, const std::vector<CatalogueEntry>& expected,
                 OwnColumns& ownColumns, sqlite3* scratch, QList<RepairCorrection>& out)
{
    for (const CatalogueEntry& e : entries) {
        const CatalogueEntry* own = isTable(e) ? findOwn(expected, e.type, e.name) : nullptr;
        if (!own || own->sql == e.sql)
            continue;
        const QStringList file = textColumns(scratch, e.sql);
        const QStringList& mine = ownColumns.of(*own);
        const std::vector<int> m = matchColumns(file, mine);
        for (qsizetype i = 0; i < file.size(); ++i) {
            const int j = m[std::size_t(i)];
            if (j >= 0 && !same(file[i], mine[j]))
                out.append({QStringLiteral("column"), e.name, file[i], mine[j]});
        }
    }
}

// Collations and functions the program's objects' texts name that SQLite does not know (their names
// damaged): the objects are made from the structure, each word told as the structure's word near it,
// else its only word of that kind.
void tellUnknownWords(const std::vector<CatalogueEntry>& entries, const std::vector<CatalogueEntry>& expected,
                      sqlite3* scratch, QList<RepairCorrection>& out)
{
    for (const CatalogueEntry& e : entries) {
        const CatalogueEntry* own = findOwn(expected, e.type, e.name);
        if (!own || own->sql == e.sql)
            continue;
        const QStringList unknown = unknownWords(scratch, {e.sql});
        if (unknown.isEmpty())
            continue;
        const std::vector<TextWord> mine = calledWords(own->sql);
        for (const TextWord& w : calledWords(e.sql)) {
            if (!unknown.contains(w.word))
                continue;
            QStringList near, kind;
            for (const TextWord& m : mine) {
                if (m.collation != w.collation)
                    continue;
                if (!kind.contains(m.word, Qt::CaseInsensitive))
                    kind << m.word;
                if (nearName(w.word, m.word) && !near.contains(m.word, Qt::CaseInsensitive))
                    near << m.word;
            }
            const QStringList& from = near.size() == 1 ? near : kind;
            const QString now = from.size() == 1 ? from.front()
                                : w.collation    ? QStringLiteral("BINARY")
                                                 : QString();
            const QString table = e.type == QLatin1String("table") ? e.name : e.table;
            const RepairCorrection c{QStringLiteral("name"), table, w.word, now};
            if (!now.isEmpty() && std::none_of(out.begin(), out.end(), [&](const RepairCorrection& o) {
                    return o.kind == c.kind && same(o.table, c.table) && o.was == c.was;
                }))
                out.append(c);
        }
    }
}

} // namespace

QList<RepairCorrection> reconcileCatalogue(std::vector<CatalogueEntry>& entries,
                                           const std::vector<CatalogueEntry>& expected, sqlite3* scratch)
{
    QList<RepairCorrection> out;
    OwnColumns ownColumns(scratch);
    settleTypes(entries, out);
    QHash<QString, int> tables; // the entries naming each table, by its name in lower case
    const std::vector<std::pair<QString, QString>> others =
        settleTableNames(entries, expected, ownColumns, scratch, tables, out);
    settleObjectNames(entries, expected, others, tables, out);
    tellColumns(entries, expected, ownColumns, scratch, out);
    tellUnknownWords(entries, expected, scratch, out);
    return out;
}

bool catalogueMatches(sqlite3* db, const QList<TableDef>& structure)
{
    try {
        std::vector<CatalogueEntry> entries;
        Stmt s(db, "SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master", kEngine);
        while (s.step())
            entries.push_back({s.text(0), s.text(1), s.text(2), quint32(s.int64(3)), s.text(4)});
        // A table's name as its text makes it (SQLite reads the text, a copy would make that table); every
        // collation and function the texts name known.
        for (const CatalogueEntry& e : entries) {
            if (isTable(e) && !e.sql.isEmpty() && !same(created(e.sql).name, e.name))
                return false;
        }
        QStringList texts;
        for (const CatalogueEntry& e : entries)
            texts << e.sql;
        if (!unknownWords(db, texts).isEmpty())
            return false;
        const ScratchDb scratch(true);
        return reconcileCatalogue(entries, expectedCatalogue(structure, 4096), scratch.db).isEmpty();
    } catch (const DzError&) {
        ErrIgnore("repair: a catalogue that cannot be read or checked is not taken as sound");
        return false;
    }
}

ScratchDb::ScratchDb(bool guarded)
{
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        raise(ErrResources, kEngine);
    }
    registerFunctions(db);
    if (guarded)
        guardConnection(db);
}

ScratchDb::~ScratchDb()
{
    sqlite3_close_v2(db);
}

} // namespace jet::detail
