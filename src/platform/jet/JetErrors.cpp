/*
 * Turns Jet error numbers into Polish message texts, turns SQLite failures into Jet error numbers,
 * and throws the result as a DzError. ErrorDescription looks a number up in the fixed table and
 * fills its |1 and |2 slots, and raise wraps that text in a DzError. JetNumberForSqlite reads the
 * connection's extended code and message to choose a number and its arguments. For a named CHECK
 * rule it also reads the metadata table dzsys_fields on that connection. raiseSqlite chains the
 * two, so it must be called on the failing connection before another statement replaces that
 * connection's error code and message.
 */
#include "JetErrors.h"

#include "DzError.h"

#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

namespace jet {

namespace {

// Built once on first use as a function-local static and shared by every lookup. Keys are Jet
// error numbers, and a text may hold |1 and |2 slots: 3024 with arg1 "a.mdb" gives "Nie można
// odnaleźć pliku 'a.mdb'.".
const QHash<long, QString>& texts()
{
    static const QHash<long, QString> t = {
        {3001, QStringLiteral("Nieprawidłowy argument.")},
        {3010, QStringLiteral("Tabela '|1' już istnieje.")},
        {3020,
         QStringLiteral("Wywołano Update lub CancelUpdate bez wcześniejszego wywołania AddNew lub Edit.")},
        {3021, QStringLiteral("Brak bieżącego rekordu.")},
        {3022,
         QStringLiteral("Żądane zmiany w tabeli nie zostały wprowadzone, ponieważ spowodowałyby powstanie "
                        "zduplikowanych wartości w indeksie, kluczu podstawowym lub relacji. Zmień dane "
                        "w polu lub polach zawierających zduplikowane dane, usuń indeks lub zdefiniuj go "
                        "ponownie tak, aby zezwalał na zduplikowane wpisy, i spróbuj ponownie.")},
        {3024, QStringLiteral("Nie można odnaleźć pliku '|1'.")},
        {3026, QStringLiteral("Za mało miejsca na dysku.")},
        {3027, QStringLiteral("Nie można aktualizować. Baza danych lub obiekt jest tylko do odczytu.")},
        {3031, QStringLiteral("Nieprawidłowe hasło.")},
        {3034,
         QStringLiteral("Próbowano zatwierdzić lub wycofać transakcję bez jej uprzedniego rozpoczęcia.")},
        {3035, QStringLiteral("Przekroczono zasoby systemowe.")},
        {3043, QStringLiteral("Błąd dysku lub sieci.")},
        {3044, QStringLiteral("'|1' nie jest prawidłową ścieżką.")},
        {3045, QStringLiteral("Nie można użyć '|1'; plik jest już w użyciu.")},
        {3049, QStringLiteral("Nie można otworzyć bazy danych '|1'. Może to nie być baza danych rozpoznawana "
                              "przez aplikację lub plik może być uszkodzony.")},
        {3051, QStringLiteral("Aparat bazy danych nie może otworzyć pliku '|1'. Jest on już otwarty w trybie "
                              "wyłączności przez innego użytkownika lub nie masz uprawnień do jego danych.")},
        {3059, QStringLiteral("Operacja anulowana przez użytkownika.")},
        {3061, QStringLiteral("Za mało parametrów. Oczekiwano |1.")},
        {3065, QStringLiteral("Nie można wykonać kwerendy wybierającej.")},
        {3070, QStringLiteral("Aparat bazy danych nie rozpoznaje '|1' jako prawidłowej nazwy pola lub "
                              "wyrażenia.")},
        {3075, QStringLiteral("Błąd składniowy w wyrażeniu kwerendy.")},
        {3077, QStringLiteral("Błąd składniowy w wyrażeniu.")},
        {3078, QStringLiteral("Aparat bazy danych nie może odnaleźć tabeli wejściowej lub kwerendy '|1'. "
                              "Upewnij się, że istnieje i że jej nazwa została poprawnie wpisana.")},
        {3079, QStringLiteral("Określone pole '|1' może odnosić się do więcej niż jednej tabeli wymienionej "
                              "w klauzuli FROM instrukcji SQL.")},
        {3085, QStringLiteral("Niezdefiniowana funkcja '|1' w wyrażeniu.")},
        {3122,
         QStringLiteral("Próbowano wykonać kwerendę, która nie zawiera określonego wyrażenia jako części "
                        "funkcji agregującej.")},
        {3142, QStringLiteral("Znaleziono znaki po zakończeniu instrukcji SQL.")},
        {3159, QStringLiteral("Nieprawidłowa zakładka.")},
        {3163, QStringLiteral("Pole jest za małe, aby przyjąć ilość danych, którą próbujesz dodać. Spróbuj "
                              "wstawić lub wkleić mniej danych.")},
        {3164, QStringLiteral("Nie można zaktualizować pola.")},
        {3167, QStringLiteral("Rekord jest usunięty.")},
        {3191, QStringLiteral("Nie można zdefiniować pola '|1' więcej niż raz.")},
        {3204, QStringLiteral("Baza danych już istnieje.")},
        {3219, QStringLiteral("Nieprawidłowa operacja.")},
        {3251, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu.")},
        {3260, QStringLiteral("Nie można aktualizować; obecnie zablokowane przez innego użytkownika.")},
        {3261, QStringLiteral("Tabela '|1' jest zablokowana w trybie wyłączności przez innego użytkownika.")},
        {3265, QStringLiteral("Nie znaleziono elementu w tej kolekcji.")},
        {3280, QStringLiteral("Nie można usunąć pola, które jest częścią indeksu.")},
        {3289, QStringLiteral("Błąd składniowy w klauzuli CONSTRAINT.")},
        {3290, QStringLiteral("Błąd składniowy w instrukcji CREATE TABLE.")},
        {3291, QStringLiteral("Błąd składniowy w instrukcji CREATE INDEX.")},
        {3292, QStringLiteral("Błąd składniowy w definicji pola.")},
        {3293, QStringLiteral("Błąd składniowy w instrukcji ALTER TABLE.")},
        {3295, QStringLiteral("Błąd składniowy w instrukcji DROP TABLE lub DROP INDEX.")},
        {3314,
         QStringLiteral("Pole '|1' nie może zawierać wartości Null, ponieważ właściwość Wymagane dla tego "
                        "pola ma wartość Prawda. Wprowadź wartość w tym polu.")},
        {3315, QStringLiteral("Pole '|1' nie może być ciągiem o zerowej długości.")},
        {3316, QStringLiteral("|1")},
        {3317, QStringLiteral("Co najmniej jedna wartość jest niedozwolona przez regułę poprawności '|2' "
                              "ustawioną dla '|1'. Wprowadź wartość, którą wyrażenie dla tego pola może "
                              "zaakceptować.")},
        {3343, QStringLiteral("Nierozpoznany format bazy danych '|1'.")},
        {3349, QStringLiteral("Przepełnienie pola numerycznego.")},
        {3375, QStringLiteral("Tabela '|1' ma już indeks o nazwie '|2'.")},
        {3420, QStringLiteral("Obiekt jest nieprawidłowy lub nie jest już ustawiony.")},
        {3421, QStringLiteral("Błąd konwersji typu danych.")},
        {3464, QStringLiteral("Niezgodność typu danych w wyrażeniu kryterium.")},
        {3621, QStringLiteral("Nie można zmienić hasła bazy danych otwartej w trybie udostępnionym.")},
    };
    return t;
}

// Returns the trimmed text after the first occurrence of prefix, or an empty string when prefix is
// absent: after("no such table: Klienci", "no such table:") gives "Klienci".
QString after(const QString& msg, const char* prefix)
{
    const int at = int(msg.indexOf(QLatin1String(prefix)));
    return at < 0 ? QString() : msg.mid(at + int(qstrlen(prefix))).trimmed();
}

// The field's validation text and rule from the metadata table, read on the failing connection.
void ruleTexts(sqlite3* db, const QString& table, const QString& field, QString* text, QString* rule)
{
    sqlite3_stmt* st = nullptr;
    // When the prepare fails, for instance on a database without dzsys_fields, text and rule are
    // left untouched, so the caller falls to its 3317 branch.
    if (sqlite3_prepare_v2(db, "SELECT ruletext, rule FROM dzsys_fields WHERE tbl = ?1 AND fld = ?2", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    const QByteArray t = table.toUtf8();
    const QByteArray f = field.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
    // Only the first matching row is read. With no row both outputs stay empty, and a NULL column
    // reads as an empty string.
    if (sqlite3_step(st) == SQLITE_ROW) {
        *text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        *rule = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
}

QString fileName(sqlite3* db)
{
    // Empty without a connection; otherwise the main database's file name, which the file errors
    // use as |1.
    const char* f = db ? sqlite3_db_filename(db, "main") : nullptr;
    return f ? QString::fromUtf8(f) : QString();
}

} // namespace

QString ErrorDescription(long number, const QString& arg1, const QString& arg2)
{
    // A number with no entry, such as the 3201 set for foreign keys below, gets the generic engine
    // text.
    QString t = texts().value(number);
    if (t.isEmpty())
        t = QStringLiteral("Błąd aparatu bazy danych.");
    // Each slot is replaced wherever it occurs, and an empty argument empties it: 3061 with arg1
    // "2" reads "Za mało parametrów. Oczekiwano 2.".
    t.replace(QLatin1String("|1"), arg1);
    t.replace(QLatin1String("|2"), arg2);
    return t;
}

void raise(long number, const QString& source, const QString& arg1, const QString& arg2)
{
    // Always throws, carrying the number, the filled text and the caller's source.
    throw DzError(number, ErrorDescription(number, arg1, arg2), source);
}

long JetNumberForSqlite(sqlite3* db, int rc, QString* arg1, QString* arg2)
{
    QString a1, a2;
    // Without a connection, rc is used as the extended code and msg stays empty, so a code that
    // reaches the default branch becomes 3075.
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    long n = 3001;
    // The low byte is the primary result code, so extended codes such as SQLITE_IOERR_READ land in
    // their primary case. OK, ROW and DONE are not errors and map to 0.
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return 0;
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY ||
            ext == SQLITE_CONSTRAINT_ROWID) {
            n = 3022;
        } else if (ext == SQLITE_CONSTRAINT_NOTNULL) {
            n = 3314;
            a1 = after(msg, "NOT NULL constraint failed:");
        } else if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) {
            n = 3201;
        } else {
            // Named checks: "dz:<kind>:<table>:<field>".
            const QString name = after(msg, "CHECK constraint failed:");
            // "CHECK constraint failed: dz:zl:Klienci:Nazwa" splits into dz, zl, Klienci, Nazwa. A
            // CHECK name without the dz form keeps a plain 3317 with no arguments.
            const QStringList parts = name.split(QLatin1Char(':'));
            n = 3317;
            if (parts.size() >= 4 && parts[0] == QLatin1String("dz")) {
                const QString table = parts[2];
                // A field name may itself hold ':', so everything after the table is joined back:
                // dz:rr:T:a:b gives the field "a:b".
                const QString field = parts.mid(3).join(QLatin1Char(':'));
                const QString kind = parts[1];
                if (kind == QLatin1String("sz")) {
                    n = 3163;
                } else if (kind == QLatin1String("zl")) {
                    n = 3315;
                    a1 = table + QLatin1Char('.') + field;
                } else if (kind == QLatin1String("ov")) {
                    n = 3349;
                } else {
                    // Any other kind is a validation rule. A stored validation text becomes the
                    // whole message (3316 is just "|1"); otherwise 3317 names table.field and
                    // quotes the rule.
                    QString text, rule;
                    ruleTexts(db, table, field, &text, &rule);
                    if (!text.isEmpty()) {
                        n = 3316;
                        a1 = text;
                    } else {
                        n = 3317;
                        a1 = table + QLatin1Char('.') + field;
                        a2 = rule;
                    }
                }
            }
        }
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // A busy or locked database is reported as a record locked by another user.
        n = 3260;
        break;
    case SQLITE_READONLY:
        n = 3027;
        break;
    case SQLITE_NOTADB:
        n = 3343;
        a1 = fileName(db);
        break;
    case SQLITE_CORRUPT:
        n = 3049;
        a1 = fileName(db);
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        n = 3051;
        a1 = fileName(db);
        break;
    case SQLITE_FULL:
        n = 3026;
        break;
    case SQLITE_IOERR:
        n = 3043;
        break;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        n = 3035;
        break;
    case SQLITE_INTERRUPT:
        n = 3059;
        break;
    case SQLITE_MISMATCH:
        n = 3464;
        break;
    case SQLITE_RANGE:
        n = 3061;
        // The parameter count in 3061's text is fixed at 1 here.
        a1 = QStringLiteral("1");
        break;
    default:
        // The SQL functions of this layer set "jet:NNNN" messages through sqlite3_result_error,
        // optionally followed by ":" and an argument. "jet:3464" yields 3464 with an empty |1, and
        // "jet:3078:Klienci" yields 3078 with |1 "Klienci".
        if (msg.startsWith(QLatin1String("jet:"))) {
            n = msg.mid(4, 4).toLong();
            a1 = msg.mid(9);
        } else if (msg.startsWith(QLatin1String("no such table:"))) {
            n = 3078;
            a1 = after(msg, "no such table:");
        } else if (msg.startsWith(QLatin1String("no such column:"))) {
            // An unknown column is reported as one missing parameter.
            n = 3061;
            a1 = QStringLiteral("1");
        } else if (msg.startsWith(QLatin1String("no such function:"))) {
            n = 3085;
            a1 = after(msg, "no such function:");
        } else if (msg.startsWith(QLatin1String("ambiguous column name:"))) {
            n = 3079;
            a1 = after(msg, "ambiguous column name:");
        } else if (msg.startsWith(QLatin1String("duplicate column name:"))) {
            n = 3191;
            a1 = after(msg, "duplicate column name:");
        } else if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String("already exists"))) {
            n = 3010;
            // Cuts "table " (6 characters), " already exists" (15) and the quotes. table "T"
            // already exists has 24 characters; mid(6, 3) is "T" with its quotes, which becomes T.
            a1 = msg.mid(6, msg.size() - 6 - 15).trimmed().remove(QLatin1Char('"'));
        } else if (msg.contains(QLatin1String("aggregate"))) {
            n = 3122;
        } else {
            // Every remaining message is reported as a syntax error in the query expression.
            n = 3075;
        }
        break;
    }
    // Both out-parameters are optional and are written only once the number is settled.
    if (arg1)
        *arg1 = a1;
    if (arg2)
        *arg2 = a2;
    return n;
}

void raiseSqlite(sqlite3* db, int rc, const QString& source)
{
    QString a1, a2;
    const long n = JetNumberForSqlite(db, rc, &a1, &a2);
    // JetNumberForSqlite gives 0 for OK, ROW and DONE; raiseSqlite still throws then, with 3001.
    raise(n ? n : 3001, source, a1, a2);
}

} // namespace jet
