/*
 * Keeps a registry-like tree of keys and named values in an SQLite file. Rows in regkey link each
 * key to its parent id, with top-level keys under id 0, and rows in regvalue hang values off a key
 * id. Lookups and changes open the file lazily through Impl, then read inside readView or write
 * inside transaction, which nests as savepoints. Statements are prepared once per SQL text into
 * Impl's cache and borrowed through the scoped Stmt wrapper. Names match through their case fold,
 * while the spelling first written is kept for listing.
 */
#include "SettingsStore.h"

#include "DzError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unistd.h>

namespace {

// Error numbers: a store that cannot be read or written; a name that cannot be a key.
constexpr long ErrStore = 75;
constexpr long ErrBadName = 5;

// How long an operation waits for another process that holds the write lock.
constexpr int BusyTimeoutMs = 30000;

// Parent id of top-level keys. Rowids that SQLite assigns start at 1, so no stored key gets this
// id.
constexpr qint64 RootId = 0;

// The fold column holds foldName of the name, so UNIQUE (parent, fold) makes names differing only
// in case one key, while name keeps the stored spelling. The data column has no type, so it keeps
// integers, texts and blobs as bound.
const char* const SchemaSql = R"(
CREATE TABLE IF NOT EXISTS regkey (
    id     INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name   TEXT NOT NULL,
    fold   TEXT NOT NULL,
    UNIQUE (parent, fold)
);
CREATE TABLE IF NOT EXISTS regvalue (
    keyid INTEGER NOT NULL,
    name  TEXT NOT NULL,
    fold  TEXT NOT NULL,
    kind  INTEGER NOT NULL,
    data,
    PRIMARY KEY (keyid, fold)
) WITHOUT ROWID;
PRAGMA user_version = 1;
)";

// Why the store failed, in the user's words.
QString storeReason(int rc)
{
    // Extended codes are on, so the low byte picks the primary code. For example, 517, a busy
    // snapshot, masks to SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("plik jest zajęty przez inny program");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("brak uprawnień do zapisu pliku");
    case SQLITE_FULL:
        return QStringLiteral("za mało miejsca na dysku");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("plik jest uszkodzony lub nie jest plikiem ustawień");
    case SQLITE_CANTOPEN:
        return QStringLiteral("nie można otworzyć pliku");
    case SQLITE_IOERR:
        return QStringLiteral("błąd odczytu lub zapisu dysku");
    case SQLITE_NOMEM:
        return QStringLiteral("za mało pamięci");
    default:
        return QStringLiteral("błąd magazynu ustawień");
    }
}

// A store failure: the description in Polish with the file; the engine's own text in the source.
[[noreturn]] void throwStore(sqlite3* db, int rc, const QString& file = QString())
{
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString path = file.isEmpty() && name ? QString::fromUtf8(name) : file;
    // Without a handle only the generic text for the code is available.
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw DzError(ErrStore,
                  QStringLiteral("Nie można odczytać ani zapisać ustawień w pliku '%1': %2.")
                      .arg(QDir::toNativeSeparators(path), storeReason(rc)),
                  QStringLiteral("SettingsStore [SQLite %1: %2]").arg(rc).arg(engine));
}

} // namespace

class SettingsStore::Impl
{
public:
    QString path;
    sqlite3* db = nullptr;
    // Zero means no transaction is open. One is the outer BEGIN, and each level above it is a
    // savepoint.
    int depth = 0; // open transactions and savepoints
    // Keyed by the SQL text. Two live Stmt objects with the same text share one handle, so their
    // uses must not overlap.
    QHash<QByteArray, sqlite3_stmt*> stmts;

    ~Impl() { close(); }

    void close()
    {
        // Statements are finalized first, so the close frees the connection at once rather than
        // leaving it pending.
        for (sqlite3_stmt* s : std::as_const(stmts))
            sqlite3_finalize(s);
        stmts.clear();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
        depth = 0;
    }

    void exec(const char* sql)
    {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throwStore(db, rc);
    }

    // The store may hold an administrator's password: its folder is made private to the user (0700) when
    // it is created here, and the file is created 0600 (SQLite gives its journal files the same mode). A
    // file left readable by others is narrowed to 0600.
    static void prepareFile(const QString& file)
    {
        const QFileInfo fi(file);
        const QString folder = fi.absolutePath();
        if (!QFileInfo::exists(folder)) {
            // Parents are created with the default mode; only the last folder is made with mkdir
            // and owner-only rights.
            QDir().mkpath(QFileInfo(folder).absolutePath());
            ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
        }
        const QByteArray name = QFile::encodeName(fi.absoluteFilePath());
        // O_EXCL succeeds only when the file is absent. An existing file falls through to the
        // permission check below.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        struct stat st
        {
        };
        // Only a regular file with any group or other bits is changed. For example, 0644 & 0700
        // gives 0600.
        if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IRWXG | S_IRWXO)))
            ::chmod(name.constData(), st.st_mode & S_IRWXU);
    }

    void open(const QString& file)
    {
        // A second call is a no-op while a handle is open. setPath and close reset it.
        if (db)
            return;
        prepareFile(file);
        // NOMUTEX leaves the connection without its own lock, so it must be used from one thread
        // at a time.
        int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // The handle goes whatever happens next.
            sqlite3_close_v2(db);
            db = nullptr;
            throwStore(nullptr, rc, file);
        }
        try {
            // Waits up to 30 s for another process's lock before failing with BUSY.
            sqlite3_busy_timeout(db, BusyTimeoutMs);
            sqlite3_extended_result_codes(db, 1);
            // WAL lets readers in other processes keep reading while one process writes.
            exec("PRAGMA journal_mode = WAL");
            // Taking the write lock first makes two processes creating the schema at once run one
            // after the other.
            exec("BEGIN IMMEDIATE");
            try {
                exec(SchemaSql);
                exec("COMMIT");
            } catch (...) {
                // The rollback's own result is ignored so that the original error is the one
                // rethrown.
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        } catch (...) {
            // Closing on any failure leaves db null, so the next operation tries the whole open
            // again.
            close();
            throw;
        }
    }
};

namespace {

// A cached prepared statement, reset and cleared when it goes out of scope.
class Stmt
{
public:
    Stmt(sqlite3* db, QHash<QByteArray, sqlite3_stmt*>& cache, const char* sql) : m_db(db)
    {
        const QByteArray key(sql);
        m_stmt = cache.value(key);
        if (!m_stmt) {
            // PERSISTENT hints to SQLite that the statement will be reused many times, since it
            // stays in the cache until close.
            const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
            if (rc != SQLITE_OK)
                throwStore(db, rc);
            cache.insert(key, m_stmt);
        }
    }
    ~Stmt()
    {
        // Resetting ends the statement's read, so its lock is released and the cached handle is
        // ready for the next borrower.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, qint64 v)
    {
        check(sqlite3_bind_int64(m_stmt, i, v));
        return *this;
    }
    Stmt& bind(int i, const QString& v)
    {
        // A null pointer would bind SQL NULL; an empty text stays text.
        static const char16_t empty[] = u"";
        const void* p = v.isEmpty() ? static_cast<const void*>(empty) : static_cast<const void*>(v.utf16());
        // The length is in bytes, and TRANSIENT makes SQLite copy the text before the QString can
        // go away.
        check(sqlite3_bind_text16(m_stmt, i, p, int(v.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& bindData(int i, const QVariant& v)
    {
        // The binding mirrors data(): an invalid QVariant is NULL, bytes are a blob, and an empty
        // one stays a zero-length blob. Text stays text, and any other type is stored as
        // toLongLong's integer.
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            check(sqlite3_bind_null(m_stmt, i));
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            check(sqlite3_bind_blob64(m_stmt, i, b.isEmpty() ? "" : b.constData(), quint64(b.size()),
                                      SQLITE_TRANSIENT));
            break;
        }
        case QMetaType::QString:
            bind(i, v.toString());
            break;
        default:
            bind(i, v.toLongLong());
            break;
        }
        return *this;
    }

    // True while there is a row.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Any code besides ROW or DONE is thrown. The destructor still resets the statement.
        throwStore(m_db, rc);
    }
    void run()
    {
        while (step()) {
        }
    }

    qint64 integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    QString text(int col) const
    {
        const void* p = sqlite3_column_text16(m_stmt, col);
        const int bytes = sqlite3_column_bytes16(m_stmt, col);
        // The byte count is halved to get UTF-16 units. SQL NULL gives a null QString.
        return p ? QString(static_cast<const QChar*>(p), bytes / int(sizeof(QChar))) : QString();
    }
    QVariant data(int col) const
    {
        switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_INTEGER:
            return QVariant(integer(col));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, col));
        case SQLITE_TEXT:
            return QVariant(text(col));
        case SQLITE_BLOB: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
            return QVariant(QByteArray(p ? p : "", sqlite3_column_bytes(m_stmt, col)));
        }
        default:
            return QVariant();
        }
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throwStore(m_db, rc);
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void checkName(const QString& name)
{
    // Empty names are refused, since findKey treats an empty part as a missing key.
    if (name.isEmpty())
        throw DzError(ErrBadName, QStringLiteral("Pusta nazwa klucza ustawień."));
}

} // namespace

SettingsStore& SettingsStore::instance()
{
    // One store per process, built on first use.
    static SettingsStore store;
    return store;
}

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Deruroraz/settings.db");
}

SettingsStore::SettingsStore() : d(std::make_unique<Impl>()) {}
SettingsStore::~SettingsStore() = default;

void SettingsStore::setPath(const QString& file)
{
    // The old handle closes at once, so the next operation opens the new file. An empty path falls
    // back to defaultPath.
    d->close();
    d->path = file;
}

QString SettingsStore::path() const
{
    return d->path.isEmpty() ? defaultPath() : d->path;
}

void SettingsStore::close()
{
    d->close();
}

QString SettingsStore::foldName(const QString& name)
{
    // Full case folding: "ß" and "SS", "Ł" and "ł" are one name.
    if (name.isEmpty())
        return name;
    const auto* src = reinterpret_cast<const UChar*>(name.utf16());
    // A few extra units usually cover folds that grow, such as "ß" becoming "ss".
    QString out(name.size() + 8, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), src,
                                        int32_t(name.size()), U_FOLD_CASE_DEFAULT, &err);
        // On overflow ICU reports the needed length. The buffer is resized and the second pass
        // fits.
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(n);
            continue;
        }
        if (U_FAILURE(err))
            return name.toCaseFolded();
        out.resize(n);
        return out;
    }
    return name.toCaseFolded();
}

void SettingsStore::transaction(const std::function<void()>& work)
{
    // Opening here also covers nested calls, for which open is a no-op.
    d->open(path());
    if (d->depth == 0) {
        // The outer level takes the write lock up front, so a read-then-write inside work cannot
        // fail midway on a lock upgrade.
        d->exec("BEGIN IMMEDIATE");
        d->depth = 1;
        try {
            work();
            d->exec("COMMIT");
            d->depth = 0;
        } catch (...) {
            sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
            d->depth = 0;
            throw;
        }
        return;
    }
    // Nested: a savepoint, so that a failing inner step undoes only itself.
    const QByteArray name = "sp" + QByteArray::number(d->depth);
    d->exec(("SAVEPOINT " + name).constData());
    ++d->depth;
    try {
        work();
        --d->depth;
        d->exec(("RELEASE " + name).constData());
    } catch (...) {
        --d->depth;
        // ROLLBACK TO undoes the inner work but keeps the savepoint. RELEASE then drops it, and
        // the outer transaction goes on.
        sqlite3_exec(d->db, ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr,
                     nullptr);
        throw;
    }
}

namespace {

// Runs read-only work on one consistent view of the file.
template <typename F> auto readView(sqlite3* db, int depth, F&& work) -> decltype(work())
{
    // Inside transaction the open transaction already gives a consistent view.
    if (depth > 0)
        return work();
    // A deferred BEGIN holds one WAL snapshot across the several SELECTs that walking a path and
    // listing take.
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwStore(db, rc);
    try {
        auto result = work();
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return result;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace

// Key ids by path, nullopt when a key on the way is missing.
static std::optional<qint64> findKey(sqlite3* db, QHash<QByteArray, sqlite3_stmt*>& cache,
                                     const QStringList& key)
{
    // Walks the path one part per query. For ["A", "b"], fold "a" is looked up under 0, say id 7,
    // then "b" under 7. An empty list gives RootId.
    qint64 id = RootId;
    for (const QString& name : key) {
        if (name.isEmpty())
            return std::nullopt;
        Stmt s(db, cache, "SELECT id FROM regkey WHERE parent = ?1 AND fold = ?2");
        s.bind(1, id).bind(2, SettingsStore::foldName(name));
        if (!s.step())
            return std::nullopt;
        id = s.integer(0);
    }
    return id;
}

// The names that sql lists for a key's id (?1), in the order it gives; nullopt when the key is missing.
static std::optional<QStringList> keyNames(sqlite3* db, QHash<QByteArray, sqlite3_stmt*>& cache, int depth,
                                           const QStringList& key, const char* sql)
{
    // The key lookup and the listing share one snapshot, so a key deleted between them cannot
    // yield an empty list instead of nullopt.
    return readView(db, depth, [&]() -> std::optional<QStringList> {
        const auto id = findKey(db, cache, key);
        if (!id)
            return std::nullopt;
        QStringList names;
        Stmt s(db, cache, sql);
        s.bind(1, *id);
        while (s.step())
            names << s.text(0);
        return names;
    });
}

void SettingsStore::createKey(const QStringList& key)
{
    // All names are checked before the transaction, so an empty part leaves the store unchanged.
    for (const QString& name : key)
        checkName(name);
    transaction([&] {
        qint64 id = RootId;
        for (const QString& name : key) {
            const QString fold = foldName(name);
            std::optional<qint64> child;
            {
                Stmt s(d->db, d->stmts, "SELECT id FROM regkey WHERE parent = ?1 AND fold = ?2");
                s.bind(1, id).bind(2, fold);
                if (s.step())
                    child = s.integer(0);
            }
            if (!child) {
                Stmt ins(d->db, d->stmts, "INSERT INTO regkey (parent, name, fold) VALUES (?1, ?2, ?3)");
                ins.bind(1, id).bind(2, name).bind(3, fold).run();
                // The new key's id becomes the parent for the next part of the path.
                child = sqlite3_last_insert_rowid(d->db);
            }
            id = *child;
        }
    });
}

bool SettingsStore::keyExists(const QStringList& key)
{
    d->open(path());
    // An empty path names the root, which always exists.
    return readView(d->db, d->depth, [&] { return findKey(d->db, d->stmts, key).has_value(); });
}

std::optional<QStringList> SettingsStore::subkeys(const QStringList& key)
{
    d->open(path());
    return keyNames(d->db, d->stmts, d->depth, key,
                    "SELECT name FROM regkey WHERE parent = ?1 ORDER BY fold, name");
}

bool SettingsStore::deleteKey(const QStringList& parent, const QString& name)
{
    if (name.isEmpty())
        return false;
    bool deleted = false;
    transaction([&] {
        const auto parentId = findKey(d->db, d->stmts, parent);
        if (!parentId)
            return;
        const auto id = findKey(d->db, d->stmts, QStringList(parent) << name);
        if (!id)
            return;
        {
            // A key that still has subkeys is left alone, and the call returns false.
            Stmt s(d->db, d->stmts, "SELECT 1 FROM regkey WHERE parent = ?1 LIMIT 1");
            s.bind(1, *id);
            if (s.step())
                return;
        }
        // Values go first, so none remain pointing to a removed key id.
        Stmt(d->db, d->stmts, "DELETE FROM regvalue WHERE keyid = ?1").bind(1, *id).run();
        Stmt(d->db, d->stmts, "DELETE FROM regkey WHERE id = ?1").bind(1, *id).run();
        deleted = true;
    });
    return deleted;
}

bool SettingsStore::renameKeyCase(const QStringList& key, const QString& newName)
{
    // Only a change of case is allowed. Equal folds keep UNIQUE (parent, fold) satisfied, and only
    // the displayed spelling changes.
    if (key.isEmpty() || foldName(key.last()) != foldName(newName))
        return false;
    bool done = false;
    transaction([&] {
        const auto id = findKey(d->db, d->stmts, key);
        if (!id)
            return;
        Stmt(d->db, d->stmts, "UPDATE regkey SET name = ?2 WHERE id = ?1")
            .bind(1, *id)
            .bind(2, newName)
            .run();
        done = true;
    });
    return done;
}

std::optional<StoredValue> SettingsStore::value(const QStringList& key, const QString& name)
{
    d->open(path());
    return readView(d->db, d->depth, [&]() -> std::optional<StoredValue> {
        const auto id = findKey(d->db, d->stmts, key);
        if (!id)
            return std::nullopt;
        Stmt s(d->db, d->stmts, "SELECT kind, data FROM regvalue WHERE keyid = ?1 AND fold = ?2");
        s.bind(1, *id).bind(2, foldName(name));
        if (!s.step())
            return std::nullopt;
        StoredValue v;
        v.Kind = int(s.integer(0));
        v.Data = s.data(1);
        // Numbers come back as 32-bit signed values from their low 32 bits. For example, a stored
        // 4294967295 reads as -1.
        if (v.Kind == KindNumber && v.Data.typeId() == QMetaType::LongLong)
            v.Data = QVariant(qint32(quint32(v.Data.toLongLong() & 0xFFFFFFFF)));
        return v;
    });
}

bool SettingsStore::setValue(const QStringList& key, const QString& name, const StoredValue& value)
{
    bool written = false;
    transaction([&] {
        const auto id = findKey(d->db, d->stmts, key);
        // A missing key is not created, and the call returns false.
        if (!id)
            return;
        QVariant data = value.Data;
        if (value.Kind == KindNumber)
            data = QVariant(qint64(qint32(data.toLongLong())));
        // On a second write under another case, only kind and data change. The first spelling of
        // the name stays.
        Stmt s(d->db, d->stmts,
               "INSERT INTO regvalue (keyid, name, fold, kind, data) VALUES (?1, ?2, ?3, ?4, ?5) "
               "ON CONFLICT (keyid, fold) DO UPDATE SET kind = excluded.kind, data = excluded.data");
        s.bind(1, *id).bind(2, name).bind(3, foldName(name)).bind(4, qint64(value.Kind)).bindData(5, data);
        s.run();
        written = true;
    });
    return written;
}

std::optional<QStringList> SettingsStore::valueNames(const QStringList& key)
{
    d->open(path());
    return keyNames(d->db, d->stmts, d->depth, key,
                    "SELECT name FROM regvalue WHERE keyid = ?1 ORDER BY fold, name");
}

bool SettingsStore::deleteValue(const QStringList& key, const QString& name)
{
    bool deleted = false;
    transaction([&] {
        const auto id = findKey(d->db, d->stmts, key);
        if (!id)
            return;
        Stmt(d->db, d->stmts, "DELETE FROM regvalue WHERE keyid = ?1 AND fold = ?2")
            .bind(1, *id)
            .bind(2, foldName(name))
            .run();
        // Changes counts the rows this DELETE removed, so a missing name gives false.
        deleted = sqlite3_changes(d->db) > 0;
    });
    return deleted;
}
