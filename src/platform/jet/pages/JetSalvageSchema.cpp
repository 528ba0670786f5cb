#include "JetSalvageSchema.h"

#include "DzError.h"
#include "JetErrors.h"
#include "JetSalvageNames.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <memory>

namespace jet::detail {

namespace {

const QString kEngine = QStringLiteral("DAO.DBEngine");

// What the authorizer saw while the entry's text was prepared.
struct Watch
{
    const CatalogueEntry* entry = nullptr;
    int creates = 0;
    bool denied = false;
};

int createActionOf(const QString& type)
{
    if (type == QLatin1String("table"))
        return SQLITE_CREATE_TABLE;
    if (type == QLatin1String("index"))
        return SQLITE_CREATE_INDEX;
    if (type == QLatin1String("trigger"))
        return SQLITE_CREATE_TRIGGER;
    if (type == QLatin1String("view"))
        return SQLITE_CREATE_VIEW;
    return -1;
}

int authorize(void* data, int action, const char* a1, const char* a2, const char* database,
              const char* /*inner*/)
{
    auto* w = static_cast<Watch*>(data);
    const CatalogueEntry& e = *w->entry;
    const auto is = [](const char* s, const char* want) { return s && sqlite3_stricmp(s, want) == 0; };
    const auto deny = [w] {
        w->denied = true;
        return SQLITE_DENY;
    };
    if (database && !is(database, "main"))
        return deny();
    switch (action) {
    case SQLITE_CREATE_TABLE:
        // The counters' table, made with the first AUTOINCREMENT table.
        if (is(a1, "sqlite_sequence") && e.type == QLatin1String("table"))
            return SQLITE_OK;
        [[fallthrough]];
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW: {
        ++w->creates;
        const bool named = a1 && same(QString::fromUtf8(a1), e.name);
        const bool on = action == SQLITE_CREATE_TABLE || action == SQLITE_CREATE_VIEW ||
                        (a2 && same(QString::fromUtf8(a2), e.table));
        return action == createActionOf(e.type) && named && on ? SQLITE_OK : deny();
    }
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
        // The new object's catalogue row.
        return is(a1, "sqlite_master") || is(a1, "sqlite_schema") ? SQLITE_OK : deny();
    case SQLITE_READ:
        return SQLITE_OK; // columns named by checks, index terms and views
    case SQLITE_FUNCTION:
        return is(a2, "load_extension") ? deny() : SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return e.type == QLatin1String("view") || e.type == QLatin1String("trigger") ? SQLITE_OK : deny();
    case SQLITE_REINDEX:
        return e.type == QLatin1String("index") ? SQLITE_OK : deny();
    default:
        return deny();
    }
}

// The last catalogue row; the rows an object makes come after it.
qint64 lastObject(sqlite3* db)
{
    Stmt n(db, "SELECT max(rowid) FROM sqlite_master", kEngine);
    n.step();
    return n.int64(0);
}

// True when the catalogue rows after last are the entry's object alone, with the counters' table and
// the indexes SQLite makes for a table's UNIQUE and PRIMARY KEY constraints.
bool madeAlone(sqlite3* db, const CatalogueEntry& e, qint64 last)
{
    const bool onTable = e.type == QLatin1String("index") || e.type == QLatin1String("trigger");
    const QString autoIndex = QStringLiteral("sqlite_autoindex_") + e.name + QLatin1Char('_');
    Stmt o(db, "SELECT type, name, tbl_name, sql IS NULL FROM sqlite_master WHERE rowid > ?1", kEngine);
    o.bind(1, last);
    int made = 0;
    while (o.step()) {
        const QString type = o.text(0);
        const QString name = o.text(1);
        if (type == QLatin1String("table") && name == QLatin1String("sqlite_sequence"))
            continue;
        if (e.type == QLatin1String("table") && type == QLatin1String("index") && o.int64(3) != 0 &&
            name.startsWith(autoIndex, Qt::CaseInsensitive) && same(o.text(2), e.name))
            continue;
        if (type != e.type || !same(name, e.name) || !same(o.text(2), onTable ? e.table : e.name))
            return false;
        ++made;
    }
    return made == 1;
}

// Runs the entry's text; ran is set when it was run (and may have changed the database).
bool prepareAndRun(sqlite3* db, const CatalogueEntry& e, bool& ran)
{
    const QByteArray sql = e.sql.toUtf8();
    if (sql.trimmed().isEmpty() || sql.contains('\0') || createActionOf(e.type) < 0)
        return false;
    Watch w;
    w.entry = &e;
    sqlite3_set_authorizer(db, authorize, &w);
    const std::unique_ptr<sqlite3, void (*)(sqlite3*)> off(
        db, [](sqlite3* d) { sqlite3_set_authorizer(d, nullptr, nullptr); });
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, &tail);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    if (rc != SQLITE_OK || !st || w.denied || w.creates != 1 || sqlite3_stmt_isexplain(st.get()) != 0)
        return false;
    // Nothing after the statement but blanks and comments.
    sqlite3_stmt* more = nullptr;
    rc = sqlite3_prepare_v2(db, tail, int(sql.constData() + sql.size() - tail), &more, nullptr);
    sqlite3_finalize(more);
    if (rc != SQLITE_OK || more || w.denied)
        return false;
    ran = true;
    return sqlite3_step(st.get()) == SQLITE_DONE && !w.denied;
}

struct Column
{
    QString name;
    QString type;
    bool notNull = false;
    bool key = false;
};

std::vector<Column> columnsOf(sqlite3* db, const QString& table)
{
    std::vector<Column> out;
    Stmt c(
        db,
        QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(%1)").arg(quoteName(table)),
        kEngine);
    while (c.step())
        out.push_back({c.text(0), c.text(1), c.int64(2) != 0, c.int64(3) > 0});
    return out;
}

char affinityOf(const QString& declared)
{
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("INT")))
        return 'i';
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) ||
        d.contains(QLatin1String("TEXT")))
        return 't';
    if (d.isEmpty() || d.contains(QLatin1String("BLOB")))
        return 'b';
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")))
        return 'r';
    return 'n';
}

// Describes the columns in t (affinity, NOT NULL, key column) in their order; gives their quoted names.
QStringList describe(const std::vector<Column>& order, SalvageTable& t)
{
    QStringList names;
    int keys = 0;
    int intKey = -1;
    for (const Column& c : order) {
        names << quoteName(c.name);
        t.affinity.push_back(affinityOf(c.type));
        t.notNull.push_back(c.notNull);
        if (c.key) {
            ++keys;
            if (c.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                intKey = int(names.size()) - 1;
        }
    }
    t.keyColumn = keys == 1 ? intKey : -1;
    return names;
}

// A declared type read from a file, kept only in its plain form ("VARCHAR(255)").
QString plainType(const QString& type)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_ ]{0,40}(\(\s*[+-]?\d{1,9}\s*(,\s*[+-]?\d{1,9}\s*)?\))?$)"));
    return plain.match(type).hasMatch() ? type : QString();
}

// The columns of a table text made in scratch under the name the text gives, then undone.
std::vector<Column> textColumnsOf(sqlite3* scratch, const QString& sql)
{
    // The name the text makes, seen by the authorizer while it is prepared (never run).
    struct Seen
    {
        QString name;
        int creates = 0;
    } seen;
    sqlite3_set_authorizer(
        scratch,
        [](void* data, int action, const char* a1, const char*, const char*, const char*) {
            auto* s = static_cast<Seen*>(data);
            if (action == SQLITE_CREATE_TABLE && a1 && sqlite3_stricmp(a1, "sqlite_sequence") != 0) {
                ++s->creates;
                s->name = QString::fromUtf8(a1);
            }
            return SQLITE_OK; // only prepared, never run
        },
        &seen);
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(scratch, text.constData(), int(text.size()), &st, nullptr);
    sqlite3_finalize(st);
    sqlite3_set_authorizer(scratch, nullptr, nullptr);
    if (seen.creates != 1)
        return {};
    const CatalogueEntry e{QStringLiteral("table"), seen.name, seen.name, 0, sql};
    std::vector<Column> out;
    exec(scratch, QStringLiteral("SAVEPOINT dz_columns"), kEngine);
    if (createCatalogueObject(scratch, e))
        out = columnsOf(scratch, e.name);
    exec(scratch, QStringLiteral("ROLLBACK TO dz_columns"), kEngine);
    exec(scratch, QStringLiteral("RELEASE dz_columns"), kEngine);
    return out;
}

} // namespace

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QStringList textColumns(sqlite3* scratch, const QString& sql)
{
    QStringList out;
    for (const Column& c : textColumnsOf(scratch, sql))
        out << c.name;
    return out;
}

void guardConnection(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
}

bool createCatalogueObject(sqlite3* db, const CatalogueEntry& e)
{
    // Undone whole when it makes anything but the one object the entry names.
    exec(db, QStringLiteral("SAVEPOINT dz_catalogue_object"), kEngine);
    const qint64 last = lastObject(db);
    bool ran = false;
    const bool made = prepareAndRun(db, e, ran) && madeAlone(db, e, last);
    // A text that never ran changed nothing; rolling back after a change of the structure makes SQLite
    // read the whole catalogue again, which a text refused per entry must not cost.
    if (!made && ran)
        exec(db, QStringLiteral("ROLLBACK TO dz_catalogue_object"), kEngine);
    exec(db, QStringLiteral("RELEASE dz_catalogue_object"), kEngine);
    return made;
}

bool indexListsEveryRow(const CatalogueEntry& e)
{
    // The index a UNIQUE or PRIMARY KEY constraint makes has no text and lists every row.
    if (e.sql.isEmpty())
        return e.name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive);
    // Read as text only: a text of any other form (a WHERE clause, an expression, a comment) proves nothing.
    static const QString name = QStringLiteral(
        R"((?:"(?:[^"]|"")*"|\[[^\]]*\]|`(?:[^`]|``)*`|[A-Za-z_\x{80}-\x{10FFFF}][A-Za-z0-9_$\x{80}-\x{10FFFF}]*))");
    static const QString column =
        name + QStringLiteral(R"((?:\s+COLLATE\s+)") + name + QStringLiteral(R"()?(?:\s+(?:ASC|DESC))?)");
    static const QRegularExpression plain(
        QStringLiteral(R"(^\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+)") + name + QStringLiteral(R"(\s+ON\s+)") +
            name + QStringLiteral(R"(\s*\(\s*)") + column + QStringLiteral(R"((?:\s*,\s*)") + column +
            QStringLiteral(R"()*\s*\)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return plain.match(e.sql).hasMatch();
}

QStringList createSalvageTable(sqlite3* to, sqlite3* scratch, const CatalogueEntry& e,
                               const CatalogueEntry* own, SalvageTable& t)
{
    std::vector<Column> order; // the columns in the order of the file's records
    if (own) {
        exec(to, own->sql, kEngine);
        const std::vector<Column> made = columnsOf(to, e.name);
        // The file's own text, where it is one, gives the order of its records' values.
        const std::vector<Column> file =
            e.sql != own->sql ? textColumnsOf(scratch, e.sql) : std::vector<Column>();
        QStringList fileNames, madeNames;
        for (const Column& c : file)
            fileNames << c.name;
        for (const Column& c : made)
            madeNames << c.name;
        const std::vector<int> match = matchColumns(fileNames, madeNames);
        for (std::size_t i = 0; i < file.size(); ++i) {
            const Column& c = file[i];
            if (match[i] >= 0) {
                order.push_back(made[std::size_t(match[i])]);
                continue;
            }
            // A column the program does not know (a later version's) keeps its values.
            Column added{c.name, plainType(c.type), false, false};
            exec(to,
                 QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                     .arg(quoteName(e.name), quoteName(added.name), added.type),
                 kEngine);
            order.push_back(added);
        }
        if (order.empty())
            order = made;
    } else {
        if (!createCatalogueObject(to, e))
            return {};
        order = columnsOf(to, e.name);
    }
    return describe(order, t);
}

void describeTable(sqlite3* db, const QString& table, SalvageTable& t)
{
    describe(columnsOf(db, table), t);
}

} // namespace jet::detail
