/*
 * Turns a control's list source into entries: a fixed "LIST " text is split in place, and anything
 * else is run as SQL on the database and read row by row. ValuesEqual and IsNull are the rules the
 * controls use to match a stored value to an entry.
 */
#include "VorListSource.h"

#include "DzError.h"

#include <QRegularExpression>

namespace {

// Bool and text types count as not numeric, so ValuesEqual compares them as text.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QVariant toVariant(const jet::Value& v)
{
    // A field that is Nothing becomes an invalid QVariant, which IsNull treats as Null.
    return v.isNothing() ? QVariant() : v.toVariant();
}

} // namespace

bool VorListSource::IsFixedList(const QString& source)
{
    return source.startsWith(QLatin1String("LIST "), Qt::CaseInsensitive);
}

QList<VorEntry> VorListSource::ParseFixedList(const QString& source)
{
    QList<VorEntry> out;
    // Skips the five characters of "LIST ". Example: "LIST 1;Yes|0;No" gives ("1","Yes") and
    // ("0","No"), with the values as texts. Only the first ";" splits, and empty parts between "|"
    // are kept as entries.
    const QString body = source.mid(5);
    if (body.isEmpty())
        return out;
    for (const QString& part : body.split(QLatin1Char('|'))) {
        const qsizetype semi = part.indexOf(QLatin1Char(';'));
        if (semi < 0)
            out.append({QVariant(part), part});
        else
            out.append({QVariant(part.left(semi)), part.mid(semi + 1)});
    }
    return out;
}

QList<VorEntry> VorListSource::Load(const jet::Database& db, const QString& source)
{
    if (source.trimmed().isEmpty())
        return {};
    if (IsFixedList(source))
        return ParseFixedList(source);
    if (db.isNothing())
        throw DzError(91, QStringLiteral("Object variable or With block variable not set"),
                      QStringLiteral("VorDaoUC"));
    QList<VorEntry> out;
    jet::Database conn = db; // a handle sharing the connection
    jet::Recordset rs = conn.OpenRecordset(source, jet::dbOpenSnapshot);
    try {
        const int fields = rs.FieldCount();
        while (!rs.Eof()) {
            const jet::Value value = rs.Fields(0).Value();
            // With a single column the value also serves as the text; a Nothing text gives a null
            // string.
            const jet::Value text = fields > 1 ? rs.Fields(1).Value() : value;
            out.append({toVariant(value), text.isNothing() ? QString() : text.toString()});
            rs.MoveNext();
        }
    } catch (...) {
        // The recordset is closed on the error path too before the error goes on.
        rs.Close();
        throw;
    }
    rs.Close();
    return out;
}

QString VorListSource::DictionarySql(const QString& tag)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{2,}$"));
    if (!plainName.match(tag).hasMatch())
        throw DzError(5, QStringLiteral("Invalid procedure call or argument: %1").arg(tag),
                      QStringLiteral("VorDaoUC"));
    // Example: tag "Kraje" gives table "kraje" and key "indaje"; the pattern's three-character
    // minimum makes right(3) always three characters long.
    const QString table = tag.toLower();
    const QString key = QStringLiteral("ind") + table.right(3);
    if (table == QLatin1String("swpra") || table == QLatin1String("dboso"))
        return QStringLiteral("SELECT %1, Nazwisko & ' ' & Imie FROM %2 ORDER BY Nazwisko, Imie")
            .arg(key, table);
    return QStringLiteral("SELECT %1, Nazwa FROM %2 ORDER BY Nazwa").arg(key, table);
}

QString VorListSource::SourceOf(const QString& sql, const QString& slownik)
{
    // A non-blank SQL wins; when both are blank, the blank SQL is returned and Load gives no
    // entries.
    if (!sql.trimmed().isEmpty() || slownik.trimmed().isEmpty())
        return sql;
    return DictionarySql(slownik.trimmed());
}

bool VorListSource::IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool VorListSource::ValuesEqual(const QVariant& a, const QVariant& b)
{
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && IsNull(b);
    const bool an = isNumeric(a);
    const bool bn = isNumeric(b);
    if (an || bn) {
        bool okA = true;
        bool okB = true;
        // Text sides are trimmed and read in the C locale: 5 equals " 5 " and "5.0" but not "5,0",
        // while the two texts "5" and "5.0" compare as text and differ.
        const double da = an ? a.toDouble() : a.toString().trimmed().toDouble(&okA);
        const double db = bn ? b.toDouble() : b.toString().trimmed().toDouble(&okB);
        if (okA && okB)
            return da == db;
        return false;
    }
    return a.toString() == b.toString();
}
