// Jet data definition through Execute: CREATE TABLE, CREATE INDEX, ALTER TABLE, DROP TABLE and DROP
// INDEX become the Database's structure calls, so AutoNumber, sizes, Yes/No, the Polish text order and
// the metadata rows hold as for any table; what has no such translation is refused.
#include "JetDdl.h"

#include "DzError.h"
#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetSqlTokens.h"

namespace jet::detail {

namespace {

const QString kDb = QStringLiteral("DAO.Database");

using Tokens = QList<Token>;

// Used for statements that parse but have no translation into the Database's structure calls; the
// message names the construct given in what.
[[noreturn]] void unsupported(const QString& what)
{
    throw DzError(ErrNotSupported,
                  QStringLiteral("Ta instrukcja definicji danych nie jest obsługiwana: %1.").arg(what), kDb);
}

// Reads a statement's tokens left to right.
class Reader
{
public:
    // m_syntax is the error number every fail raises, so the same reader reports a field,
    // constraint or statement syntax error depending on who built it.
    Reader(const Tokens& l, long syntaxNumber) : m_l(l), m_syntax(syntaxNumber) {}

    bool atEnd() const { return m_i >= m_l.size(); }
    const Token* peek() const { return atEnd() ? nullptr : &m_l[m_i]; }
    bool peekWord(const char* w) const { return !atEnd() && m_l[m_i].isWord(w); }
    bool takeWord(const char* w)
    {
        if (!peekWord(w))
            return false;
        ++m_i;
        return true;
    }
    void expectWord(const char* w)
    {
        if (!takeWord(w))
            fail();
    }
    // Accepts a Word or a Name token, so an unquoted keyword is taken as a name too.
    QString name()
    {
        if (atEnd() || (m_l[m_i].type != Token::Word && m_l[m_i].type != Token::Name))
            fail();
        return m_l[m_i++].text;
    }
    // Optional: returns null without consuming anything when the next token is not a parenthesised
    // group.
    const Token* takeGroup()
    {
        if (atEnd() || m_l[m_i].type != Token::Group)
            return nullptr;
        return &m_l[m_i++];
    }
    const Token& next()
    {
        if (atEnd())
            fail();
        return m_l[m_i++];
    }
    void expectEnd() const
    {
        if (!atEnd())
            fail();
    }
    [[noreturn]] void fail() const { raise(m_syntax, kDb); }

private:
    Tokens m_l;
    long m_syntax;
    int m_i = 0;
};

// Splits at the top-level commas of the list only, because a group's commas stay among its items.
// There is always at least one part: an empty list gives one empty part, and "a,,b" or a trailing
// comma gives an empty part, which callers refuse.
QList<Tokens> splitCommas(const Tokens& l)
{
    QList<Tokens> parts{Tokens()};
    for (const Token& t : l) {
        if (t.isOp(","))
            parts.append(Tokens());
        else
            parts.last().append(t);
    }
    return parts;
}

// Both the token's type and toInt must agree: "1.5" or "x" raises the reader's syntax number.
int number(const Token& t, const Reader& r)
{
    bool ok = false;
    const int n = t.text.toInt(&ok);
    if (t.type != Token::Num || !ok)
        r.fail();
    return n;
}

// The field a Jet type name stands for; size from "(n)".
FieldDef fieldOfType(const QString& name, const QString& type, const Token* size, const Reader& r)
{
    // Upper-cased so type names match whatever their case.
    const QString t = type.toUpper();
    auto in = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (t == QLatin1String(n))
                return true;
        }
        return false;
    };
    // Without a group the fallback is used. The group must hold exactly one token: "(10, 2)" has
    // three items (10, the comma, 2) and fails.
    auto sizeOf = [&](int fallback) {
        if (!size)
            return fallback;
        if (size->items.size() != 1)
            r.fail();
        return number(size->items[0], r);
    };
    FieldDef f;
    // Text sizes must lie in 1..255: TEXT alone gives 255, while TEXT(0) and TEXT(300) are syntax
    // errors.
    if (in({"TEXT", "CHAR", "CHARACTER", "VARCHAR", "STRING", "ALPHANUMERIC", "NCHAR", "NVARCHAR"})) {
        f = FieldDef::Text(name, sizeOf(255));
        if (f.Size < 1 || f.Size > 255)
            r.fail();
        return f;
    }
    if (in({"BINARY", "VARBINARY"})) {
        f = FieldDef::Binary(name, sizeOf(255));
        if (f.Size < 1 || f.Size > 255)
            r.fail();
        return f;
    }
    // Each comma part of the group must be the single number 1, so COUNTER(1,1) is accepted and
    // COUNTER(100,1) is refused as unsupported. An empty group gives one empty part and is refused
    // the same way.
    if (in({"COUNTER", "AUTOINCREMENT", "IDENTITY"})) {
        if (size) {
            const QList<Tokens> args = splitCommas(size->items);
            for (const Tokens& a : args) {
                if (a.size() != 1 || number(a[0], r) != 1)
                    unsupported(QStringLiteral("%1 z wartością początkową lub krokiem innym niż 1").arg(t));
            }
        }
        return FieldDef::AutoNumber(name);
    }
    // The remaining types take no size, so for example LONG(4) is a syntax error.
    if (size)
        r.fail();
    if (in({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"}))
        return FieldDef::Memo(name);
    if (in({"BYTE", "TINYINT", "INTEGER1"}))
        return FieldDef::Byte(name);
    if (in({"SHORT", "SMALLINT", "INTEGER2"}))
        return FieldDef::Integer(name);
    if (in({"LONG", "INT", "INTEGER", "INTEGER4"}))
        return FieldDef::Long(name);
    if (in({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"})) {
        // Single is built as a Double field and retyped to dbSingle.
        f = FieldDef::Double(name);
        f.Type = dbSingle;
        return f;
    }
    if (in({"DOUBLE", "FLOAT", "FLOAT8", "IEEEDOUBLE", "NUMBER"}))
        return FieldDef::Double(name);
    if (in({"CURRENCY", "MONEY"}))
        return FieldDef::Currency(name);
    if (in({"DATETIME", "DATE", "TIME", "TIMESTAMP"}))
        return FieldDef::Date(name);
    if (in({"BIT", "YESNO", "LOGICAL", "LOGICAL1", "BOOLEAN"}))
        return FieldDef::YesNo(name);
    if (in({"LONGBINARY", "GENERAL", "OLEOBJECT", "IMAGE"}))
        return FieldDef::OLE(name);
    if (in({"GUID", "UNIQUEIDENTIFIER"})) {
        // GUID is built as a Text field of size 0 and retyped to dbGUID. The 1..255 check above
        // does not apply to it.
        f = FieldDef::Text(name, 0);
        f.Type = dbGUID;
        return f;
    }
    unsupported(QStringLiteral("typ pola %1").arg(t));
}

// Each part is a name with an optional ASC or DESC, and DESC becomes a leading '-': "(a DESC, b)"
// gives {"-a", "b"}. A missing group fails.
QStringList keyFields(const Token* g, const Reader& r)
{
    if (!g)
        r.fail();
    QStringList out;
    for (const Tokens& part : splitCommas(g->items)) {
        if (part.isEmpty() || part.size() > 2 || (part[0].type != Token::Word && part[0].type != Token::Name))
            r.fail();
        bool desc = false;
        if (part.size() == 2) {
            if (part[1].isWord("DESC"))
                desc = true;
            else if (!part[1].isWord("ASC"))
                r.fail();
        }
        out << (desc ? QStringLiteral("-") : QString()) + part[0].text;
    }
    return out;
}

// PRIMARY KEY (...) or UNIQUE (...) after an optional CONSTRAINT name; fields given for a column's own.
IndexDef constraint(Reader& r, const QString& name, const QStringList& ownFields)
{
    // An unnamed primary key is called PrimaryKey. Any other unnamed index takes its field names
    // joined by '_' with every '-' removed: UNIQUE (a DESC, b) becomes "a_b".
    IndexDef i;
    i.Name = name;
    if (r.takeWord("PRIMARY")) {
        r.expectWord("KEY");
        i.Primary = i.Unique = true;
        if (i.Name.isEmpty())
            i.Name = QStringLiteral("PrimaryKey");
    } else if (r.takeWord("UNIQUE")) {
        i.Unique = true;
    } else if (r.peekWord("REFERENCES") || r.peekWord("FOREIGN")) {
        unsupported(QStringLiteral("relacja (REFERENCES)"));
    } else {
        r.fail();
    }
    // A column's own constraint covers just that column and reads no group; a table-level one
    // reads its fields from the group.
    i.Fields = ownFields.isEmpty() ? keyFields(r.takeGroup(), r) : ownFields;
    if (i.Name.isEmpty())
        i.Name = i.Fields.join(QLatin1Char('_')).remove(QLatin1Char('-'));
    return i;
}

// name type [(size)] [NOT NULL] [WITH COMPRESSION] [[CONSTRAINT name] PRIMARY KEY | UNIQUE]
FieldDef column(const Tokens& def, QList<IndexDef>* indexes)
{
    // The column name and the type are both read with name(), and an optional size group follows
    // the type.
    Reader r(def, ErrFieldSyntax);
    const QString name = r.name();
    const QString type = r.name();
    const Token* size = r.takeGroup();
    FieldDef f = fieldOfType(name, type, size, r);
    while (!r.atEnd()) {
        if (r.takeWord("NOT")) {
            r.expectWord("NULL");
            // NOT NULL on an AutoNumber leaves it not Required.
            f.Required = !f.AutoIncrement;
        } else if (r.takeWord("NULL")) {
            // Null allowed: as without it
        } else if (r.takeWord("WITH")) {
            if (!r.takeWord("COMPRESSION") && !r.takeWord("COMP"))
                r.fail();
        } else if (r.peekWord("DEFAULT")) {
            unsupported(QStringLiteral("DEFAULT"));
        } else {
            // Any other word starts a column constraint, which constraint refuses unless it is
            // PRIMARY KEY or UNIQUE. The loop lets one column carry several of them, each added as
            // an index.
            QString cname;
            if (r.takeWord("CONSTRAINT"))
                cname = r.name();
            indexes->append(constraint(r, cname, {name}));
        }
    }
    return f;
}

TableDef createTable(Reader& r)
{
    TableDef t;
    t.Name = r.name();
    const Token* body = r.takeGroup();
    // The body group must be present, must not be empty, and must be the statement's last token.
    if (!body || body->items.isEmpty())
        r.fail();
    r.expectEnd();
    for (const Tokens& part : splitCommas(body->items)) {
        if (part.isEmpty())
            r.fail();
        // Parts starting with these words are table-level constraints, read with their own reader
        // so they raise ErrConstraintSyntax. FOREIGN reaches constraint, which refuses it as
        // unsupported.
        const bool isConstraint = part[0].isWord("CONSTRAINT") || part[0].isWord("PRIMARY") ||
                                  part[0].isWord("UNIQUE") || part[0].isWord("FOREIGN");
        if (!isConstraint) {
            t.Fields.append(column(part, &t.Indexes));
            continue;
        }
        Reader c(part, ErrConstraintSyntax);
        QString cname;
        if (c.takeWord("CONSTRAINT"))
            cname = c.name();
        t.Indexes.append(constraint(c, cname, {}));
        c.expectEnd();
    }
    return t;
}

// CREATE [UNIQUE] INDEX name ON table (fields) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
void createIndex(Database& db, Reader& r, bool unique)
{
    IndexDef i;
    i.Unique = unique;
    // Uniqueness comes from the caller.
    i.Name = r.name();
    r.expectWord("ON");
    const QString table = r.name();
    i.Fields = keyFields(r.takeGroup(), r);
    // WITH PRIMARY makes the index primary and unique. Any other WITH option is refused as
    // unsupported, naming its next word, and a bare trailing WITH fails in next as a syntax error.
    if (r.takeWord("WITH")) {
        if (r.takeWord("PRIMARY"))
            i.Primary = i.Unique = true;
        else
            unsupported(QStringLiteral("CREATE INDEX ... WITH %1").arg(r.next().text.toUpper()));
    }
    r.expectEnd();
    db.CreateIndex(table, i);
}

// A case-insensitive search over the table definitions. A missing table raises ErrTableNotFound.
TableDef tableOf(Database& db, const QString& name)
{
    const TableDefs defs = db.TableDefs();
    for (int k = 0; k < defs.Count(); ++k) {
        if (defs[k].Name.compare(name, Qt::CaseInsensitive) == 0)
            return defs[k];
    }
    raise(ErrTableNotFound, kDb, name);
}

void alterTable(Database& db, Reader& r)
{
    const QString table = r.name();
    // ADD CONSTRAINT creates an index. Otherwise COLUMN is optional, and all remaining tokens are
    // read as one column definition with ErrFieldSyntax.
    if (r.takeWord("ADD")) {
        if (r.takeWord("CONSTRAINT")) {
            const QString cname = r.name();
            const IndexDef i = constraint(r, cname, {});
            r.expectEnd();
            db.CreateIndex(table, i);
            return;
        }
        r.takeWord("COLUMN");
        Tokens rest;
        while (!r.atEnd())
            rest.append(r.next());
        QList<IndexDef> indexes;
        const FieldDef f = column(rest, &indexes);
        // The field is added before its column constraints' indexes, because those indexes name
        // it.
        db.AddField(table, f);
        for (const IndexDef& i : indexes)
            db.CreateIndex(table, i);
        return;
    }
    // DROP CONSTRAINT deletes the named index. DROP [COLUMN] is refused when the field does not
    // exist or when any index uses it, and otherwise the table is rewritten without it.
    if (r.takeWord("DROP")) {
        if (r.takeWord("CONSTRAINT")) {
            const QString cname = r.name();
            r.expectEnd();
            db.DeleteIndex(table, cname);
            return;
        }
        r.takeWord("COLUMN");
        const QString field = r.name();
        r.expectEnd();
        TableDef t = tableOf(db, table);
        if (!t.findField(field))
            raise(ErrItemNotFound, kDb);
        for (const IndexDef& i : t.Indexes) {
            // Taken by value, so stripping the DESC '-' leaves t.Indexes as they are.
            for (QString f : i.Fields) {
                if (f.startsWith(QLatin1Char('-')))
                    f.remove(0, 1);
                if (f.compare(field, Qt::CaseInsensitive) == 0)
                    raise(ErrFieldInIndex, kDb);
            }
        }
        // Removes every field matching the name case-insensitively.
        t.Fields.removeIf([&](const FieldDef& f) { return f.Name.compare(field, Qt::CaseInsensitive) == 0; });
        db.AlterTable(t);
        return;
    }
    if (r.takeWord("ALTER")) {
        r.takeWord("COLUMN");
        Tokens rest;
        while (!r.atEnd())
            rest.append(r.next());
        QList<IndexDef> indexes;
        const FieldDef f = column(rest, &indexes);
        TableDef t = tableOf(db, table);
        bool found = false;
        // Every field with the same name (case-insensitively) is replaced whole by the new
        // definition, including the spelling of its name.
        for (FieldDef& old : t.Fields) {
            if (old.Name.compare(f.Name, Qt::CaseInsensitive) == 0) {
                old = f;
                found = true;
            }
        }
        if (!found)
            raise(ErrItemNotFound, kDb);
        // The column's own constraints join the table's indexes and go through AlterTable with it,
        // not through CreateIndex.
        t.Indexes += indexes;
        db.AlterTable(t);
        return;
    }
    r.fail();
}

} // namespace

bool isDataDefinition(const QString& firstWord)
{
    // The comparison is case-sensitive: only upper-case words match.
    return firstWord == QLatin1String("CREATE") || firstWord == QLatin1String("ALTER") ||
           firstWord == QLatin1String("DROP");
}

void executeDataDefinition(Database db, const QString& sql)
{
    // Nested so that each parenthesised list arrives as one Group token, as takeGroup expects.
    const Tokens l = nest(tokenize(sql));
    Tokens body = l;
    // Any number of trailing semicolons are dropped.
    while (!body.isEmpty() && body.last().isOp(";"))
        body.removeLast();
    if (body.size() < 2)
        raise(ErrQuerySyntax, kDb);
    const QString first = body[0].text.toUpper();
    const Token& second = body[1];
    // The first word is upper-cased here, while the second is matched through isWord.
    if (first == QLatin1String("CREATE") && second.isWord("TABLE")) {
        Reader r(body.mid(2), ErrCreateTableSyntax);
        db.CreateTable(createTable(r));
    } else if (first == QLatin1String("CREATE") && (second.isWord("INDEX") || second.isWord("UNIQUE"))) {
        const bool unique = second.isWord("UNIQUE");
        // For CREATE UNIQUE INDEX the reader starts past INDEX, which is checked separately on the
        // next line.
        Reader r(body.mid(unique ? 3 : 2), ErrCreateIndexSyntax);
        if (unique && !body[2].isWord("INDEX"))
            r.fail();
        createIndex(db, r, unique);
    } else if (first == QLatin1String("ALTER") && second.isWord("TABLE")) {
        Reader r(body.mid(2), ErrAlterTableSyntax);
        alterTable(db, r);
    } else if (first == QLatin1String("DROP") && second.isWord("TABLE")) {
        Reader r(body.mid(2), ErrDropSyntax);
        const QString table = r.name();
        r.expectEnd();
        db.DeleteTable(table);
    } else if (first == QLatin1String("DROP") && second.isWord("INDEX")) {
        Reader r(body.mid(2), ErrDropSyntax);
        const QString index = r.name();
        r.expectWord("ON");
        const QString table = r.name();
        r.expectEnd();
        db.DeleteIndex(table, index);
    } else {
        // Anything else is refused, naming its first two words, for example "CREATE VIEW".
        unsupported(first + QLatin1Char(' ') + second.text.toUpper());
    }
}

} // namespace jet::detail
