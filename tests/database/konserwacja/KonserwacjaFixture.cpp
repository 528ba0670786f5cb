/*
 * Builds and inspects SQLite files for the maintenance tests. A program database made by
 * BazaUtworz gets a "kvtest" table of numbered rows holding random hex text. KonserwacjaUszkodz
 * wipes one page of the file in place. The readers open the file read-only through the SQLite C
 * API and count rows either with one scan of the whole table or key by key. Every helper opens and
 * closes its own connection or file handle.
 */
#include "KonserwacjaFixture.h"

#include "BazyFixture.h"
#include "ModSysBazyLista.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// The default flags do not create a file, so a missing path fails. Any open or exec error gives
// false. close_v2 runs even after a failed open, because SQLite can return a handle then, and
// closing null does nothing.
bool wykonaj(const QString& sciezka, const char* sql, int flags = SQLITE_OPEN_READWRITE)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(sciezka).constData(), &db, flags, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

void dodaj(const QString& sciezka, int n)
{
    // The recursive CTE yields x from 1 to n and inserts one row each: "wiersz x" followed by 80
    // hex characters from 40 random bytes. AUTOINCREMENT makes the ids of added rows continue
    // after the earlier ones.
    const QByteArray sql =
        QByteArray("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ") +
        QByteArray::number(n) +
        ") INSERT INTO kvtest (tekst) SELECT printf('wiersz %d %s', x, hex(randomblob(40))) FROM c";
    wykonaj(sciezka, sql.constData());
}

} // namespace

QString KonserwacjaBaza(const QString& sciezka, int n, const QString& haslo)
{
    BazaUtworz(sciezka, SchemaWersjaProgramu, haslo);
    wykonaj(sciezka, "CREATE TABLE kvtest (id INTEGER PRIMARY KEY AUTOINCREMENT, tekst TEXT)");
    dodaj(sciezka, n);
    return sciezka;
}

void KonserwacjaUszkodz(const QString& sciezka, const QByteArray& znacznik)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qPrintable(sciezka));
    const QByteArray bajty = f.readAll();
    // Reads the page size from the big-endian 16-bit field at offset 16 of the file header; bytes
    // 0x10 0x00 give 4096.
    const int strona = (uchar(bajty.at(16)) << 8) | uchar(bajty.at(17));
    const qsizetype gdzie = bajty.indexOf(znacznik);
    // A missing marker gives -1 and fails here too. Requiring the marker past the first page keeps
    // the header page intact.
    if (strona < 512 || gdzie < strona)
        qFatal("no page with the marker in %s", qPrintable(sciezka));
    // Rounds down to the page start; a marker at offset 10000 with 4096-byte pages seeks to 8192.
    f.seek(gdzie / strona * strona);
    f.write(QByteArray(strona, '\xff'));
}

qint64 KonserwacjaCzytelne(const QString& sciezka, int n)
{
    sqlite3* db = nullptr;
    qint64 wynik = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(sciezka).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT tekst FROM kvtest WHERE id = ?", -1, &st, nullptr) == SQLITE_OK) {
        // Looking up each id separately still counts rows on intact pages beyond a damaged one.
        for (int k = 1; k <= n; ++k) {
            sqlite3_reset(st);
            sqlite3_bind_int(st, 1, k);
            if (sqlite3_step(st) == SQLITE_ROW)
                ++wynik;
        }
    }
    // Both calls accept null, so they are also right when the open or the prepare failed.
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return wynik;
}

void KonserwacjaDodaj(const QString& sciezka, int n)
{
    dodaj(sciezka, n);
}

qint64 KonserwacjaWiersze(const QString& sciezka)
{
    // -1 is also the result when the open, prepare or step fails.
    if (!QFile::exists(sciezka))
        return -1;
    sqlite3* db = nullptr;
    qint64 wynik = -1;
    if (sqlite3_open_v2(QFile::encodeName(sciezka).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        // Every page of the table is read: a damaged one fails the query.
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*), sum(length(tekst)) FROM kvtest", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            wynik = sqlite3_column_int64(st, 0);
        else
            qWarning("%s: %s", qPrintable(sciezka), sqlite3_errmsg(db));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return wynik;
}

QByteArray KonserwacjaSkrot(const QString& sciezka)
{
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    // The hex SHA-1 digest of the whole file.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
}

bool KonserwacjaDziennikObcy(const QString& baza, const QString& inna)
{
    sqlite3* db = nullptr;
    // sqlite3_open creates the notes file when it is missing.
    bool ok = sqlite3_open(QFile::encodeName(inna).constData(), &db) == SQLITE_OK;
    // Without a checkpoint on close, the inserted notes stay only in the "-wal" file, which is
    // what gets copied.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ok = ok &&
         sqlite3_exec(db,
                      "PRAGMA journal_mode = WAL; CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                      "INSERT INTO notes (body) VALUES ('notatka');",
                      nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // QFile::copy does not overwrite, so an existing "-wal" beside the database makes this return
    // false.
    return ok && QFile::copy(inna + QStringLiteral("-wal"), baza + QStringLiteral("-wal"));
}

BazaInfo KonserwacjaWpis(const QString& sciezka, const QString& haslo)
{
    BazaInfo b;
    b.Nazwa = QFileInfo(sciezka).fileName();
    b.Sciezka = sciezka;
    b.Haslo = haslo;
    return b;
}
