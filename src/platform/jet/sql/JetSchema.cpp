#include "JetSchema.h"

#include "JetErrorNumbers.h"
#include "JetErrors.h"
#include "JetSqlInternal.h"
#include "JetSqlite.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

namespace jet::detail {

namespace {

// Source name attached to every error raised or reported by exec in this file.
const QString kSource = QStringLiteral("DAO.Database");

bool isTextType(int t)
{
    return t == dbText || t == dbMemo || t == dbChar;
}

int textSize(const FieldDef& f)
{
    // A size of 0 or less means the default of 255.
    return f.Size > 0 ? f.Size : 255;
}

QString constraintName(const char* kind, const QString& table, const QString& field)
{
    // For example, ("sz", "Orders", "Qty") gives the quoted name dz:sz:Orders:Qty. The kinds used
    // are sz (size), zl (zero length), ov (overflow) and vr (validation rule).
    return quoteName(QStringLiteral("dz:%1:%2:%3").arg(QLatin1String(kind), table, field));
}

int storageSize(int type, int size)
{
    // Bytes per value for fixed types. Text, Char and Binary keep their declared size, and Memo
    // and Long Binary report 0.
    switch (type) {
    case dbBoolean:
    case dbByte:
        return 1;
    case dbInteger:
        return 2;
    case dbLong:
    case dbSingle:
        return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
        return 8;
    case dbGUID:
        return 16;
    case dbText:
    case dbChar:
    case dbBinary:
        return size;
    default:
        return 0;
    }
}

} // namespace

FieldDef inferField(const QString& decl)
{
    FieldDef f;
    // The size is the first number inside parentheses, and the base type is the text before the
    // first '('. "varchar(50)" gives Text 50, and "TEXT(20)" gives Text 20. A bare "TEXT" or an
    // empty declaration gives Memo, and an unlisted type such as "NUMERIC" or "DOUBLE" gives
    // Double.
    const QString d = decl.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral(R"(\(\s*(\d+))"));
    const auto m = sized.match(d);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    const QString base = d.section(QLatin1Char('('), 0, 0).trimmed();
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR") ||
        base == QLatin1String("CHARACTER VARYING") || (base == QLatin1String("TEXT") && n > 0)) {
        f.Type = dbText;
        f.Size = n > 0 ? n : 255;
    } else if (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") ||
               base == QLatin1String("CHARACTER")) {
        f.Type = dbChar;
        f.Size = n > 0 ? n : 255;
    } else if (base == QLatin1String("TEXT") || base == QLatin1String("LONGTEXT") ||
               base == QLatin1String("MEMO") || base == QLatin1String("CLOB") || base.isEmpty()) {
        f.Type = dbMemo;
    } else if (base == QLatin1String("TINYINT") || base == QLatin1String("BYTE")) {
        f.Type = dbByte;
    } else if (base == QLatin1String("SMALLINT") || base == QLatin1String("SHORT")) {
        f.Type = dbInteger;
    } else if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") ||
               base == QLatin1String("LONG") || base == QLatin1String("COUNTER") ||
               base == QLatin1String("AUTOINCREMENT") || base == QLatin1String("BIGINT")) {
        f.Type = dbLong;
    } else if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BIT") ||
               base == QLatin1String("YESNO") || base == QLatin1String("LOGICAL")) {
        f.Type = dbBoolean;
    } else if (base == QLatin1String("REAL") || base == QLatin1String("SINGLE") ||
               base == QLatin1String("FLOAT4")) {
        f.Type = dbSingle;
    } else if (base == QLatin1String("CURRENCY") || base == QLatin1String("MONEY")) {
        f.Type = dbCurrency;
    } else if (base == QLatin1String("DATETIME") || base == QLatin1String("DATE") ||
               base == QLatin1String("TIME") || base == QLatin1String("TIMESTAMP")) {
        f.Type = dbDate;
    } else if (base == QLatin1String("BLOB") || base == QLatin1String("LONGBLOB") ||
               base == QLatin1String("LONGBINARY") || base == QLatin1String("IMAGE") ||
               base == QLatin1String("OLEOBJECT")) {
        f.Type = dbLongBinary;
    } else if (base == QLatin1String("BINARY") || base == QLatin1String("VARBINARY")) {
        f.Type = dbBinary;
        f.Size = n > 0 ? n : 255;
    } else if (base == QLatin1String("GUID")) {
        f.Type = dbGUID;
    } else {
        f.Type = dbDouble;
    }
    // Inferred fields always allow zero-length text, since nothing in the declaration says
    // otherwise.
    f.AllowZeroLength = true;
    return f;
}

bool isSystemTable(const QString& name)
{
    // These tables are skipped by readTableDefs and refused as names by validateTableDef.
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("dzsys_"), Qt::CaseInsensitive);
}

void ensureMetadata(sqlite3* db)
{
    // Safe to call repeatedly because of IF NOT EXISTS. Table and field names are NOCASE, so a
    // field is one row per name regardless of letter case.
    exec(db,
         QStringLiteral("CREATE TABLE IF NOT EXISTS dzsys_props (name TEXT PRIMARY KEY NOT NULL, value TEXT);"
                        "CREATE TABLE IF NOT EXISTS dzsys_fields ("
                        " tbl TEXT NOT NULL COLLATE NOCASE, fld TEXT NOT NULL COLLATE NOCASE,"
                        " pos INTEGER NOT NULL, type INTEGER NOT NULL, size INTEGER NOT NULL DEFAULT 0,"
                        " autoinc INTEGER NOT NULL DEFAULT 0, required INTEGER NOT NULL DEFAULT 0,"
                        " allowzero INTEGER NOT NULL DEFAULT 0, rule TEXT, ruletext TEXT, defval TEXT,"
                        " PRIMARY KEY (tbl, fld));"),
         kSource);
}

QString declaredType(const FieldDef& f)
{
    // Each chosen type name reads back through inferField as the same type: VARCHAR as Text,
    // LONGTEXT as Memo and TINYINT as Byte. DOUBLE reads back as Double through inferField's
    // default. dbLong must be exactly INTEGER so that an AutoNumber column becomes SQLite's rowid
    // alias.
    switch (f.Type) {
    case dbText:
        return QStringLiteral("VARCHAR(%1)").arg(textSize(f));
    case dbChar:
        return QStringLiteral("CHAR(%1)").arg(textSize(f));
    case dbMemo:
        return QStringLiteral("LONGTEXT");
    case dbByte:
        return QStringLiteral("TINYINT");
    case dbInteger:
        return QStringLiteral("SMALLINT");
    case dbLong:
        return QStringLiteral("INTEGER");
    case dbCurrency:
        return QStringLiteral("CURRENCY");
    case dbSingle:
        return QStringLiteral("REAL");
    case dbDouble:
        return QStringLiteral("DOUBLE");
    case dbDate:
        return QStringLiteral("DATETIME");
    case dbBoolean:
        return QStringLiteral("BOOLEAN");
    case dbBinary:
        return QStringLiteral("VARBINARY(%1)").arg(f.Size > 0 ? f.Size : 255);
    case dbLongBinary:
        return QStringLiteral("LONGBLOB");
    case dbGUID:
        return QStringLiteral("GUID");
    }
    return QStringLiteral("LONGTEXT");
}

void validateTableDef(const TableDef& t)
{
    // Raises at the first problem found. A table needs a non-blank name that is not a system name,
    // and at least one field.
    if (t.Name.trimmed().isEmpty() || isSystemTable(t.Name) || t.Fields.isEmpty())
        raise(ErrInvalidArgument, kSource);
    QSet<QString> seen;
    int autoCount = 0;
    for (const FieldDef& f : t.Fields) {
        if (f.Name.trimmed().isEmpty())
            raise(ErrInvalidArgument, kSource);
        // Field names are compared without case, matching the NOCASE keys of dzsys_fields.
        if (seen.contains(f.Name.toLower()))
            raise(ErrFieldDefinedTwice, kSource, f.Name);
        seen.insert(f.Name.toLower());
        if (f.AutoIncrement && f.Type != dbLong)
            raise(ErrInvalidArgument, kSource);
        autoCount += f.AutoIncrement ? 1 : 0;
        // Text and Char sizes must be 0 to 255, where 0 later means 255.
        if ((f.Type == dbText || f.Type == dbChar) && (f.Size < 0 || f.Size > 255))
            raise(ErrInvalidArgument, kSource);
    }
    if (autoCount > 1)
        raise(ErrInvalidArgument, kSource);
    int primaries = 0;
    for (const IndexDef& i : t.Indexes) {
        primaries += i.Primary ? 1 : 0;
        if (i.Name.trimmed().isEmpty() || i.Fields.isEmpty())
            raise(ErrInvalidArgument, kSource);
        for (QString f : i.Fields) {
            // A leading '-' or '+' marks the sort direction, not part of the field name.
            if (f.startsWith(QLatin1Char('-')) || f.startsWith(QLatin1Char('+')))
                f.remove(0, 1);
            if (!t.findField(f))
                raise(ErrItemNotFound, kSource);
        }
    }
    if (primaries > 1)
        raise(ErrInvalidArgument, kSource);
}

QString columnSql(const QString& table, const FieldDef& f, bool inlinePrimaryKey)
{
    QString s = quoteName(f.Name) + QLatin1Char(' ') + declaredType(f);
    // Only the AutoNumber field becomes INTEGER PRIMARY KEY AUTOINCREMENT. NOT NULL is left off it
    // because the rowid is always filled.
    if (f.AutoIncrement && inlinePrimaryKey)
        s += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (f.Required && !f.AutoIncrement)
        s += QStringLiteral(" NOT NULL");
    if (!f.DefaultValue.trimmed().isEmpty())
        s += QStringLiteral(" DEFAULT (") + translateExpression(f.DefaultValue) + QLatin1Char(')');
    // Text, Char and Memo all use the kCollation collation, so comparisons and indexes on them
    // follow it.
    if (isTextType(f.Type))
        s += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
    const QString col = quoteName(f.Name);
    // The size check counts characters with length(), and Binary casts to BLOB so its length
    // counts bytes.
    if (f.Type == dbText || f.Type == dbChar)
        s += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                 .arg(constraintName("sz", table, f.Name), col)
                 .arg(textSize(f));
    if (f.Type == dbBinary)
        s += QStringLiteral(" CONSTRAINT %1 CHECK (length(CAST(%2 AS BLOB)) <= %3)")
                 .arg(constraintName("sz", table, f.Name), col)
                 .arg(f.Size > 0 ? f.Size : 255);
    if (isTextType(f.Type) && !f.AllowZeroLength)
        s += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) > 0)")
                 .arg(constraintName("zl", table, f.Name), col);
    // A CHECK passes on NULL, so these ranges only limit values actually stored. An AutoNumber
    // Long gets no range check because it is the rowid.
    const char* range = nullptr;
    if (f.Type == dbByte)
        range = "0 AND 255";
    else if (f.Type == dbInteger)
        range = "-32768 AND 32767";
    else if (f.Type == dbLong && !f.AutoIncrement)
        range = "-2147483648 AND 2147483647";
    if (range)
        s += QStringLiteral(" CONSTRAINT %1 CHECK (%2 BETWEEN %3)")
                 .arg(constraintName("ov", table, f.Name), col, QLatin1String(range));
    if (!f.ValidationRule.trimmed().isEmpty())
        s += QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
                 .arg(constraintName("vr", table, f.Name), translateRule(f.ValidationRule, f.Name));
    return s;
}

QString createTableSql(const TableDef& t, const QString& sqlName)
{
    // If several indexes are marked primary, the last one wins here; validateTableDef allows only
    // one.
    const IndexDef* primary = nullptr;
    for (const IndexDef& i : t.Indexes) {
        if (i.Primary)
            primary = &i;
    }
    const FieldDef* autoField = nullptr;
    for (const FieldDef& f : t.Fields) {
        if (f.AutoIncrement)
            autoField = &f;
    }
    QStringList cols;
    for (const FieldDef& f : t.Fields)
        cols << columnSql(t.Name, f, true);
    // The AutoNumber field is the row id; another primary key becomes a unique index.
    if (primary && !autoField) {
        QStringList keys;
        for (QString f : primary->Fields) {
            // A '-' prefix becomes DESC in the key list.
            const bool desc = f.startsWith(QLatin1Char('-'));
            if (desc || f.startsWith(QLatin1Char('+')))
                f.remove(0, 1);
            keys << quoteName(f) + (desc ? QStringLiteral(" DESC") : QString());
        }
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoteName(sqlName.isEmpty() ? t.Name : sqlName), cols.join(QStringLiteral(", ")));
}

void createYesNoTriggers(sqlite3* db, const TableDef& t)
{
    // After each insert, and each update of a Yes/No column, any such column not already 0 or -1
    // is rewritten. 0 and NULL become 0, and anything else becomes -1, so inserting 1 stores -1.
    // Values already 0 or -1 map to themselves, so rewriting all of them together is harmless.
    const QString table = quoteName(t.Name);
    QStringList names, tests, sets;
    for (const FieldDef& f : t.Fields) {
        if (f.Type != dbBoolean)
            continue;
        const QString col = quoteName(f.Name);
        names << col;
        tests << QStringLiteral("NEW.%1 IS NOT 0 AND NEW.%1 IS NOT -1").arg(col);
        sets << QStringLiteral("%1 = CASE WHEN %1 = 0 OR %1 IS NULL THEN 0 ELSE -1 END").arg(col);
    }
    for (const char* kind : {"ins", "upd"}) {
        const QString name = quoteName(QStringLiteral("dz:yn:%1:%2").arg(t.Name, QLatin1String(kind)));
        // The old trigger is dropped first, so calling this again replaces it. A table with no
        // Yes/No fields ends up with no triggers.
        exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name), kSource);
        if (names.isEmpty())
            continue;
        const QString event = qstrcmp(kind, "ins") == 0
                                  ? QStringLiteral("INSERT")
                                  : QStringLiteral("UPDATE OF %1").arg(names.join(QStringLiteral(", ")));
        exec(
            db,
            QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW WHEN %4 BEGIN UPDATE %3 SET %5 "
                           "WHERE rowid = NEW.rowid; END")
                .arg(name, event, table, tests.join(QStringLiteral(" OR ")), sets.join(QStringLiteral(", "))),
            kSource);
    }
}

QString createIndexSql(const QString& table, const IndexDef& index)
{
    QStringList keys;
    for (QString f : index.Fields) {
        const bool desc = f.startsWith(QLatin1Char('-'));
        if (desc || f.startsWith(QLatin1Char('+')))
            f.remove(0, 1);
        keys << quoteName(f) + (desc ? QStringLiteral(" DESC") : QString());
    }
    // Primary indexes are created UNIQUE. The SQL name is "table:index", which readTableDefs
    // strips back to the index name.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.Unique || index.Primary ? QStringLiteral("UNIQUE ") : QString(),
             quoteName(table + QLatin1Char(':') + index.Name), quoteName(table),
             keys.join(QStringLiteral(", ")));
}

void createTableIndexes(sqlite3* db, const TableDef& t)
{
    bool hasAuto = false;
    for (const FieldDef& f : t.Fields)
        hasAuto = hasAuto || f.AutoIncrement;
    for (const IndexDef& idx : t.Indexes) {
        // A primary index is skipped when no AutoNumber field exists, since createTableSql emitted
        // it as the table's PRIMARY KEY. It is also skipped when it is just the AutoNumber field,
        // which is the rowid. Any other primary index becomes a unique index here, after the table
        // exists.
        if (idx.Primary) {
            if (!hasAuto)
                continue; // PRIMARY KEY clause of the table
            const FieldDef* only = idx.Fields.size() == 1 ? t.findField(idx.Fields[0]) : nullptr;
            if (only && only->AutoIncrement)
                continue; // the AutoNumber row id
        }
        exec(db, createIndexSql(t.Name, idx), kSource);
    }
}

void deleteFieldMetadata(sqlite3* db, const QString& table)
{
    Stmt del(db, "DELETE FROM dzsys_fields WHERE tbl = ?1", kSource);
    del.bind(1, table);
    del.step();
}

void writeFieldMetadata(sqlite3* db, const TableDef& t)
{
    // Existing rows for the table are deleted first, so the stored fields always mirror t.Fields.
    deleteFieldMetadata(db, t.Name);
    Stmt ins(
        db,
        "INSERT INTO dzsys_fields (tbl, fld, pos, type, size, autoinc, required, allowzero, rule, ruletext,"
        " defval) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
        kSource);
    int pos = 0;
    for (const FieldDef& f : t.Fields) {
        ins.reset();
        ins.bind(1, t.Name);
        ins.bind(2, f.Name);
        // Positions follow the list order from 0.
        ins.bind(3, qint64(pos++));
        ins.bind(4, qint64(f.Type));
        // Text and Char sizes are stored already defaulted to 255.
        ins.bind(5, qint64((f.Type == dbText || f.Type == dbChar) ? textSize(f) : f.Size));
        ins.bind(6, qint64(f.AutoIncrement ? 1 : 0));
        ins.bind(7, qint64(f.Required ? 1 : 0));
        ins.bind(8, qint64(f.AllowZeroLength ? 1 : 0));
        ins.bind(9, f.ValidationRule.isEmpty() ? QString() : f.ValidationRule);
        ins.bind(10, f.ValidationText.isEmpty() ? QString() : f.ValidationText);
        ins.bind(11, f.DefaultValue.isEmpty() ? QString() : f.DefaultValue);
        ins.step();
    }
}

QList<TableDef> readTableDefs(sqlite3* db)
{
    QHash<QString, QHash<QString, FieldDef>> meta;
    bool haveMeta = false;
    {
        // Checks whether the metadata table exists before querying it, so databases without it are
        // read by inference alone.
        Stmt probe(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'dzsys_fields'", kSource);
        haveMeta = probe.step();
    }
    if (haveMeta) {
        Stmt m(db,
               "SELECT tbl, fld, type, size, autoinc, required, allowzero, rule, ruletext, defval"
               " FROM dzsys_fields",
               kSource);
        while (m.step()) {
            FieldDef f;
            f.Name = m.text(1);
            f.Type = DataTypeEnum(m.int64(2));
            f.Size = int(m.int64(3));
            f.AutoIncrement = m.int64(4) != 0;
            f.Required = m.int64(5) != 0;
            f.AllowZeroLength = m.int64(6) != 0;
            f.ValidationRule = m.text(7);
            f.ValidationText = m.text(8);
            f.DefaultValue = m.text(9);
            // Keys are lowercased on both levels, matching the case-insensitive names of
            // dzsys_fields.
            meta[m.text(0).toLower()].insert(f.Name.toLower(), f);
        }
    }

    QList<TableDef> out;
    // Each statement is prepared once, then reset and rebound for each table.
    Stmt tables(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name", kSource);
    Stmt cols(db, "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)", kSource);
    Stmt idxList(db, "SELECT name, \"unique\", origin FROM pragma_index_list(?1)", kSource);
    Stmt idxCols(db, "SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno",
                 kSource);
    while (tables.step()) {
        TableDef t;
        t.Name = tables.text(0);
        if (isSystemTable(t.Name))
            continue;
        // AUTOINCREMENT is detected anywhere in the table's CREATE text, not per column.
        const bool autoinc = tables.text(1).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        const QHash<QString, FieldDef> tm = meta.value(t.Name.toLower());
        cols.reset();
        cols.bind(1, t.Name);
        QStringList pkFields;
        int pkCount = 0;
        QString intPk;
        while (cols.step()) {
            const QString name = cols.text(1);
            const QString decl = cols.text(2);
            FieldDef f;
            auto it = tm.find(name.toLower());
            if (it != tm.end()) {
                // Stored metadata wins, but the name keeps the column's actual letter case.
                f = *it;
                f.Name = name;
            } else {
                f = inferField(decl);
                f.Name = name;
                f.Required = cols.int64(3) != 0;
                f.DefaultValue = cols.text(4);
                // Without metadata, AutoIncrement is set only for a primary key column declared
                // exactly INTEGER in a table whose SQL contains AUTOINCREMENT.
                if (cols.int64(5) > 0 && decl.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 &&
                    autoinc)
                    f.AutoIncrement = true;
            }
            if (f.Type != dbText && f.Type != dbChar && f.Type != dbBinary)
                f.Size = storageSize(f.Type, f.Size);
            // cid gives the column's position in the table.
            f.OrdinalPosition = int(cols.int64(0));
            if (cols.int64(5) > 0) {
                ++pkCount;
                if (decl.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    intPk = name;
            }
            t.Fields.append(f);
        }
        if (pkCount == 1 && !intPk.isEmpty()) {
            IndexDef pk;
            pk.Name = QStringLiteral("PrimaryKey");
            pk.Fields << intPk;
            pk.Primary = pk.Unique = true;
            t.Indexes.append(pk);
        }
        idxList.reset();
        idxList.bind(1, t.Name);
        QList<IndexDef> found;
        while (idxList.step()) {
            IndexDef i;
            const QString sqlName = idxList.text(0);
            i.Unique = idxList.int64(1) != 0;
            // The origin "pk" marks the automatic index of a PRIMARY KEY clause, so it is named
            // PrimaryKey. Other indexes lose the "table:" prefix that createIndexSql added.
            i.Primary = idxList.text(2) == QLatin1String("pk");
            const QString prefix = t.Name + QLatin1Char(':');
            i.Name = i.Primary ? QStringLiteral("PrimaryKey")
                               : (sqlName.startsWith(prefix) ? sqlName.mid(prefix.size()) : sqlName);
            idxCols.reset();
            idxCols.bind(1, sqlName);
            while (idxCols.step())
                i.Fields << (idxCols.int64(1) ? QStringLiteral("-") : QString()) + idxCols.text(0);
            found.append(i);
        }
        // pragma_index_list lists the newest first.
        for (auto it = found.crbegin(); it != found.crend(); ++it)
            t.Indexes.append(*it);
        // System tables never reach this point; they are skipped earlier in the loop.
        out.append(t);
    }
    return out;
}

} // namespace jet::detail
