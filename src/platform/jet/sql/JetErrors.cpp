/*
 * Turns failures into the engine's numbered errors with Polish texts. JetNumberForSqlite maps a
 * SQLite result code, the connection's extended code and its message to an engine number and up to
 * two arguments. ErrorDescription looks the number up in one static table and fills the |1 and |2
 * placeholders, and raise and raiseSqlite build a DzError from these and throw it. For check
 * failures the mapping reads rule texts back on the same connection, so it runs while that
 * connection is open and its message still describes the failure.
 */
#include "JetErrors.h"

#include "DzError.h"
#include "JetErrorNumbers.h"

#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

namespace jet {

namespace {

const QHash<long, QString>& texts()
{
    // Built once, on first use; |1 and |2 mark where ErrorDescription puts its arguments. A number
    // absent here, such as 3201, gets the generic text.
    static const QHash<long, QString> t = {
        {ErrInvalidArgument, QStringLiteral("Nieprawidłowy argument.")},
        {ErrTableExists, QStringLiteral("Tabela '|1' już istnieje.")},
        {ErrUpdateWithoutEdit,
         QStringLiteral("Wywołano Update lub CancelUpdate bez wcześniejszego wywołania AddNew lub Edit.")},
        {ErrNoCurrentRecord, QStringLiteral("Brak bieżącego rekordu.")},
        {ErrDuplicateKey,
         QStringLiteral("Żądane zmiany w tabeli nie zostały wprowadzone, ponieważ spowodowałyby powstanie "
                        "zduplikowanych wartości w indeksie, kluczu podstawowym lub relacji. Zmień dane "
                        "w polu lub polach zawierających zduplikowane dane, usuń indeks lub zdefiniuj go "
                        "ponownie tak, aby zezwalał na zduplikowane wpisy, i spróbuj ponownie.")},
        {ErrFileNotFound, QStringLiteral("Nie można odnaleźć pliku '|1'.")},
        {ErrDiskFull, QStringLiteral("Za mało miejsca na dysku.")},
        {ErrReadOnly,
         QStringLiteral("Nie można aktualizować. Baza danych lub obiekt jest tylko do odczytu.")},
        {ErrWrongPassword, QStringLiteral("Nieprawidłowe hasło.")},
        {ErrNoTransaction,
         QStringLiteral("Próbowano zatwierdzić lub wycofać transakcję bez jej uprzedniego rozpoczęcia.")},
        {ErrResources, QStringLiteral("Przekroczono zasoby systemowe.")},
        {ErrDiskOrNetwork, QStringLiteral("Błąd dysku lub sieci.")},
        {ErrInvalidPath, QStringLiteral("'|1' nie jest prawidłową ścieżką.")},
        {ErrFileInUse, QStringLiteral("Nie można użyć '|1'; plik jest już w użyciu.")},
        {ErrCannotOpenDatabase,
         QStringLiteral("Nie można otworzyć bazy danych '|1'. Może to nie być baza danych rozpoznawana "
                        "przez aplikację lub plik może być uszkodzony.")},
        {ErrFileLocked,
         QStringLiteral("Aparat bazy danych nie może otworzyć pliku '|1'. Jest on już otwarty w trybie "
                        "wyłączności przez innego użytkownika lub nie masz uprawnień do jego danych.")},
        {ErrCancelled, QStringLiteral("Operacja anulowana przez użytkownika.")},
        {ErrTooFewParameters, QStringLiteral("Za mało parametrów. Oczekiwano |1.")},
        {ErrCannotExecuteSelect, QStringLiteral("Nie można wykonać kwerendy wybierającej.")},
        {ErrUnknownName,
         QStringLiteral("Aparat bazy danych nie rozpoznaje '|1' jako prawidłowej nazwy pola lub "
                        "wyrażenia.")},
        {ErrQuerySyntax, QStringLiteral("Błąd składniowy w wyrażeniu kwerendy.")},
        {ErrExpressionSyntax, QStringLiteral("Błąd składniowy w wyrażeniu.")},
        {ErrTableNotFound,
         QStringLiteral("Aparat bazy danych nie może odnaleźć tabeli wejściowej lub kwerendy '|1'. "
                        "Upewnij się, że istnieje i że jej nazwa została poprawnie wpisana.")},
        {ErrAmbiguousField,
         QStringLiteral("Określone pole '|1' może odnosić się do więcej niż jednej tabeli wymienionej "
                        "w klauzuli FROM instrukcji SQL.")},
        {ErrUndefinedFunction, QStringLiteral("Niezdefiniowana funkcja '|1' w wyrażeniu.")},
        {ErrNotAggregate,
         QStringLiteral("Próbowano wykonać kwerendę, która nie zawiera określonego wyrażenia jako części "
                        "funkcji agregującej.")},
        {ErrCharactersAfterEnd, QStringLiteral("Znaleziono znaki po zakończeniu instrukcji SQL.")},
        {ErrInvalidBookmark, QStringLiteral("Nieprawidłowa zakładka.")},
        {ErrFieldTooSmall,
         QStringLiteral("Pole jest za małe, aby przyjąć ilość danych, którą próbujesz dodać. Spróbuj "
                        "wstawić lub wkleić mniej danych.")},
        {ErrCannotUpdateField, QStringLiteral("Nie można zaktualizować pola.")},
        {ErrRecordDeleted, QStringLiteral("Rekord jest usunięty.")},
        {ErrFieldDefinedTwice, QStringLiteral("Nie można zdefiniować pola '|1' więcej niż raz.")},
        {ErrDatabaseExists, QStringLiteral("Baza danych już istnieje.")},
        {ErrInvalidOperation, QStringLiteral("Nieprawidłowa operacja.")},
        {ErrNotSupported, QStringLiteral("Operacja nie jest obsługiwana dla tego typu obiektu.")},
        {ErrRecordLocked,
         QStringLiteral("Nie można aktualizować; obecnie zablokowane przez innego użytkownika.")},
        {ErrTableLocked,
         QStringLiteral("Tabela '|1' jest zablokowana w trybie wyłączności przez innego użytkownika.")},
        {ErrItemNotFound, QStringLiteral("Nie znaleziono elementu w tej kolekcji.")},
        {ErrFieldInIndex, QStringLiteral("Nie można usunąć pola, które jest częścią indeksu.")},
        {ErrConstraintSyntax, QStringLiteral("Błąd składniowy w klauzuli CONSTRAINT.")},
        {ErrCreateTableSyntax, QStringLiteral("Błąd składniowy w instrukcji CREATE TABLE.")},
        {ErrCreateIndexSyntax, QStringLiteral("Błąd składniowy w instrukcji CREATE INDEX.")},
        {ErrFieldSyntax, QStringLiteral("Błąd składniowy w definicji pola.")},
        {ErrAlterTableSyntax, QStringLiteral("Błąd składniowy w instrukcji ALTER TABLE.")},
        {ErrDropSyntax, QStringLiteral("Błąd składniowy w instrukcji DROP TABLE lub DROP INDEX.")},
        {ErrRequiredNull,
         QStringLiteral("Pole '|1' nie może zawierać wartości Null, ponieważ właściwość Wymagane dla tego "
                        "pola ma wartość Prawda. Wprowadź wartość w tym polu.")},
        {ErrZeroLength, QStringLiteral("Pole '|1' nie może być ciągiem o zerowej długości.")},
        {ErrTableRule, QStringLiteral("|1")},
        {ErrFieldRule,
         QStringLiteral("Co najmniej jedna wartość jest niedozwolona przez regułę poprawności '|2' "
                        "ustawioną dla '|1'. Wprowadź wartość, którą wyrażenie dla tego pola może "
                        "zaakceptować.")},
        {ErrUnrecognizedFormat, QStringLiteral("Nierozpoznany format bazy danych '|1'.")},
        {ErrNumericOverflow, QStringLiteral("Przepełnienie pola numerycznego.")},
        {ErrIndexExists, QStringLiteral("Tabela '|1' ma już indeks o nazwie '|2'.")},
        {ErrObjectInvalid, QStringLiteral("Obiekt jest nieprawidłowy lub nie jest już ustawiony.")},
        {ErrTypeConversion, QStringLiteral("Błąd konwersji typu danych.")},
        {ErrTypeMismatch, QStringLiteral("Niezgodność typu danych w wyrażeniu kryterium.")},
        {ErrPasswordNeedsExclusive,
         QStringLiteral("Nie można zmienić hasła bazy danych otwartej w trybie udostępnionym.")},
        {ErrPasswordRecordDamaged,
         QStringLiteral("Zapisane hasło bazy danych jest uszkodzone. Bazy nie można otworzyć; przywróć ją "
                        "z kopii.")},
        {ErrFolderNotWritable,
         QStringLiteral("Nie można zapisać pliku w folderze '|1'. Sprawdź, czy masz prawo zapisu w tym "
                        "folderze i czy dysk nie jest tylko do odczytu.")},
        {ErrNotARegularFile,
         QStringLiteral("Nie można otworzyć ani skopiować '|1': to nie jest plik, lecz |2.")},
        {ErrNotOwner,
         QStringLiteral("Nie można naprawić pliku '|1': należy on do użytkownika |2, a naprawa "
                        "zastąpiłaby go plikiem innego właściciela. Naprawę może wykonać tylko właściciel "
                        "pliku.")},
        {ErrForeignLogKept,
         QStringLiteral(
             "Obok pliku bazy danych '|1' leży dziennik zmian '|2', którego program nie może "
             "zastosować ani odłożyć. Bazę można otworzyć tylko do odczytu, tak jak jest zapisana w "
             "pliku, bez tego dziennika; nic nie zostanie w niej zmienione.")},
        {ErrOwnJournalReadOnly,
         QStringLiteral("Plik bazy danych '|1' jest tylko do odczytu, a obok niego leży jego własny dziennik "
                        "niedokończonej transakcji: '|2'. Bazy nie można odczytać bez wycofania tej "
                        "transakcji, a program nie może zapisać pliku. Napraw bazę (menu Baza, polecenie "
                        "Napraw): naprawa odczyta ją tak, jak po wycofaniu transakcji, a oryginał zachowa w "
                        "kopii.")},
        {ErrFileReadOnly,
         QStringLiteral("Plik bazy danych '|1' jest tylko do odczytu: nie masz prawa zapisu w tym pliku. "
                        "Poproś administratora o prawo zapisu w pliku albo zdejmij atrybut tylko do "
                        "odczytu.")},
        {ErrDiskReadOnly,
         QStringLiteral("Plik lub folder '|1' leży na dysku tylko do odczytu (zamontowanym bez prawa "
                        "zapisu): nie można tam niczego zapisać ani zmienić. Poproś administratora o "
                        "udostępnienie dysku do zapisu albo skopiuj bazę na dysk, na którym można "
                        "zapisywać.")},
    };
    return t;
}

QString after(const QString& msg, const char* prefix)
{
    // Gives the trimmed text after the first occurrence of prefix anywhere in msg, or an empty
    // string when prefix is absent: "NOT NULL constraint failed: T.A" gives "T.A".
    const int at = int(msg.indexOf(QLatin1String(prefix)));
    return at < 0 ? QString() : msg.mid(at + int(qstrlen(prefix))).trimmed();
}

// The field's validation text and rule from the metadata table, read on the failing connection.
void ruleTexts(sqlite3* db, const QString& table, const QString& field, QString* text, QString* rule)
{
    sqlite3_stmt* st = nullptr;
    // A failed prepare, as when the metadata table is absent, leaves *text and *rule as they were;
    // finalize accepts the null statement.
    if (sqlite3_prepare_v2(db, "SELECT ruletext, rule FROM dzsys_fields WHERE tbl = ?1 AND fld = ?2", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    const QByteArray t = table.toUtf8();
    const QByteArray f = field.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
    // Only the first matching row is read; with none, both outputs stay unchanged.
    // SQLITE_TRANSIENT makes SQLite copy the bound bytes.
    if (sqlite3_step(st) == SQLITE_ROW) {
        *text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        *rule = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
}

QString fileName(sqlite3* db)
{
    // Empty for a null connection or when SQLite gives no name for the main database.
    const char* f = db ? sqlite3_db_filename(db, "main") : nullptr;
    return f ? QString::fromUtf8(f) : QString();
}

} // namespace

QString ErrorDescription(long number, const QString& arg1, const QString& arg2)
{
    // An unknown number falls back to a generic text. Every |1 is replaced before any |2, and a
    // placeholder whose argument is empty simply vanishes.
    QString t = texts().value(number);
    if (t.isEmpty())
        t = QStringLiteral("Błąd aparatu bazy danych.");
    t.replace(QLatin1String("|1"), arg1);
    t.replace(QLatin1String("|2"), arg2);
    return t;
}

bool DamageError(long number)
{
    // Only these two numbers mean the file itself is damaged.
    return number == ErrCannotOpenDatabase || number == ErrUnrecognizedFormat;
}

void raise(long number, const QString& source, const QString& arg1, const QString& arg2)
{
    DzError e(number, ErrorDescription(number, arg1, arg2), source);
    // For these numbers the first argument is the file's path, so it is attached to the error as
    // its file.
    if (DamageError(number))
        e.withFile(arg1);
    throw e;
}

long JetNumberForSqlite(sqlite3* db, int rc, QString* arg1, QString* arg2)
{
    QString a1, a2;
    // Without a connection the extended code is rc itself and the message is empty, so only the
    // code-based cases can apply.
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    long n = ErrInvalidArgument;
    // Cases switch on the primary code, rc's low byte, so an extended code in rc lands in its
    // family.
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        // Success answers 0 and returns before writing *arg1 or *arg2, which keep what they held.
        return 0;
    case SQLITE_CONSTRAINT:
        // Unique, primary-key and rowid conflicts all become 3022; only the extended code tells
        // these apart inside the constraint family.
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY ||
            ext == SQLITE_CONSTRAINT_ROWID) {
            n = ErrDuplicateKey;
        } else if (ext == SQLITE_CONSTRAINT_NOTNULL) {
            n = ErrRequiredNull;
            // The argument is what SQLite's message gives after its prefix, the table.column name.
            a1 = after(msg, "NOT NULL constraint failed:");
        } else if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) {
            n = ErrRelatedRecordRequired;
        } else {
            // Named checks: "dz:<kind>:<table>:<field>".
            const QString name = after(msg, "CHECK constraint failed:");
            // A name "dz:zl:T:A:B" gives kind zl, table T and field "A:B", since the field is
            // rejoined from the fourth part on and keeps its colons. A name not in this form stays
            // 3317 with empty arguments.
            const QStringList parts = name.split(QLatin1Char(':'));
            n = ErrFieldRule;
            if (parts.size() >= 4 && parts[0] == QLatin1String("dz")) {
                const QString table = parts[2];
                const QString field = parts.mid(3).join(QLatin1Char(':'));
                const QString kind = parts[1];
                // Kinds sz, zl and ov map straight to their numbers; only zl names table.field.
                if (kind == QLatin1String("sz")) {
                    n = ErrFieldTooSmall;
                } else if (kind == QLatin1String("zl")) {
                    n = ErrZeroLength;
                    a1 = table + QLatin1Char('.') + field;
                } else if (kind == QLatin1String("ov")) {
                    n = ErrNumericOverflow;
                } else {
                    // Any other kind reads the field's own texts. A validation text becomes the
                    // whole message, since 3316 shows only |1; without one, 3317 names table.field
                    // and the rule.
                    QString text, rule;
                    ruleTexts(db, table, field, &text, &rule);
                    if (!text.isEmpty()) {
                        n = ErrTableRule;
                        a1 = text;
                    } else {
                        n = ErrFieldRule;
                        a1 = table + QLatin1Char('.') + field;
                        a2 = rule;
                    }
                }
            }
        }
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // A busy or locked database is reported as a locked record.
        n = ErrRecordLocked;
        break;
    case SQLITE_READONLY:
        n = ErrReadOnly;
        break;
    // A file that is not a database gives 3343 and a damaged one 3049. Both name the file, and
    // both count as damage in DamageError.
    case SQLITE_NOTADB:
        n = ErrUnrecognizedFormat;
        a1 = fileName(db);
        break;
    case SQLITE_CORRUPT:
        n = ErrCannotOpenDatabase;
        a1 = fileName(db);
        break;
    // Cannot-open, permission and authorisation failures all report as 3051, naming the file.
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        n = ErrFileLocked;
        a1 = fileName(db);
        break;
    case SQLITE_FULL:
        n = ErrDiskFull;
        break;
    case SQLITE_IOERR:
        n = ErrDiskOrNetwork;
        break;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        n = ErrResources;
        break;
    // Any interrupt, including those WorkBound and CheckBudget cause, reports as cancelled;
    // readCatalogueBounded tests for it first and raises 3049 instead.
    case SQLITE_INTERRUPT:
        n = ErrCancelled;
        break;
    case SQLITE_MISMATCH:
        n = ErrTypeMismatch;
        break;
    case SQLITE_RANGE:
        // An out-of-range parameter index reports as 3061 with "1" as the count expected.
        n = ErrTooFewParameters;
        a1 = QStringLiteral("1");
        break;
    default:
        // A message of "jet:", four digits and one separator carries its own number and argument:
        // "jet:3022 x" gives 3022 and "x". Characters that are not digits there give 0.
        if (msg.startsWith(QLatin1String("jet:"))) {
            n = msg.mid(4, 4).toLong();
            a1 = msg.mid(9);
        } else if (msg.startsWith(QLatin1String("no such table:"))) {
            n = ErrTableNotFound;
            a1 = after(msg, "no such table:");
        } else if (msg.startsWith(QLatin1String("no such column:"))) {
            // An unknown column reports as a missing parameter, again expecting "1".
            n = ErrTooFewParameters;
            a1 = QStringLiteral("1");
        } else if (msg.startsWith(QLatin1String("no such function:"))) {
            n = ErrUndefinedFunction;
            a1 = after(msg, "no such function:");
        } else if (msg.startsWith(QLatin1String("ambiguous column name:"))) {
            n = ErrAmbiguousField;
            a1 = after(msg, "ambiguous column name:");
        } else if (msg.startsWith(QLatin1String("duplicate column name:"))) {
            n = ErrFieldDefinedTwice;
            a1 = after(msg, "duplicate column name:");
        } else if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String("already exists"))) {
            n = ErrTableExists;
            // Drops "table " (6 characters), " already exists" (15) and every double quote: 'table
            // "T" already exists' gives T.
            a1 = msg.mid(6, msg.size() - 6 - 15).trimmed().remove(QLatin1Char('"'));
        } else if (msg.contains(QLatin1String("aggregate"))) {
            n = ErrNotAggregate;
        } else {
            n = ErrQuerySyntax;
        }
        break;
    }
    // The arguments are written only when asked for; they stay empty for numbers that take none.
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
    // A number of 0, from a success code, still raises, as 3001.
    QString description = ErrorDescription(n ? n : ErrInvalidArgument, a1, a2);
    QString where = source;
    QString file;
    // For failures of the file itself the description gains the file name unless it already holds
    // it. The source gains SQLite's extended code and standard text. Other failures leave both
    // unchanged.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM: {
        // Failures of the file: the user reads which file; the engine's own words go to the source.
        file = fileName(db);
        if (!file.isEmpty() && !description.contains(file))
            description += QStringLiteral(" Plik: '%1'.").arg(file);
        const int ext = db ? sqlite3_extended_errcode(db) : rc;
        where += QStringLiteral(" [SQLite %1: %2]").arg(ext).arg(QString::fromUtf8(sqlite3_errstr(ext)));
        break;
    }
    default:
        break;
    }
    // withFile gets a name only for the file-level codes above; for every other code it gets an
    // empty string.
    throw DzError(n ? n : ErrInvalidArgument, description, where).withFile(file);
}

} // namespace jet
