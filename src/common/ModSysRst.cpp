/*
 * Record-level helpers for DAO-style recordsets. RstCheck and RstCheckMessage test the current
 * record against the table's field definitions before an update. RstToText turns a field value
 * into user-interface text through the locale helpers dateText and numberText. EmptyToNull turns
 * empty input into Null before it is stored, and RstNeighbourValue reads a neighbouring row's
 * value around a delete. RstCheck and RstToText report failures through ErrorShow and return a
 * neutral result, while RstNeighbourValue skips each failing step on its own.
 */
#include "ModSysRst.h"

#include "ErrorShow.h"
#include "IDesktop.h"

#include <QLocale>

namespace {

QString localTimeFormat()
{
    // The long time format without a time-zone name.
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    // Every 't', the time-zone placeholder in Qt time formats, is dropped; trimming removes the
    // space it leaves behind.
    f.remove(QLatin1Char('t'));
    return f.trimmed();
}

QString dateText(const QDateTime& dt)
{
    const QLocale loc;
    const QTime t = dt.time();
    // A value on this base date holds only a time, so it is shown without a date part.
    const bool timeOnly = dt.date() == QDate(1899, 12, 30);
    if (timeOnly)
        return loc.toString(t, localTimeFormat());
    QString s = loc.toString(dt.date(), QLocale::ShortFormat);
    // Midnight counts as no time, so a date at 00:00 shows only the short date.
    if (t.isValid() && t != QTime(0, 0))
        s += QLatin1Char(' ') + loc.toString(t, localTimeFormat());
    return s;
}

QString numberText(const jet::Value& v)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // Group separators are left out. Integer kinds are formatted exactly as 64-bit values, never
    // through double.
    if (v.kind() == jet::Value::Kind::Int)
        return loc.toString(v.toLongLong());
    const double d = v.toDouble();
    // From 1e15 upward the value is written with 15 significant digits in exponent form. Below
    // that, the shortest form that reads back to the same double is used, so 0.1 stays "0.1".
    if (qAbs(d) >= 1e15)
        return loc.toString(d, 'g', 15);
    return loc.toString(d, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString RstCheckMessage(const jet::Database& database, const jet::Recordset& recordset, const QString& table)
{
    const jet::TableDefs defs = database.TableDefs();
    const jet::TableDef& def = defs.Item(table);
    jet::Recordset rs = recordset;
    const int count = rs.FieldCount();
    for (int i = 0; i < count; ++i) {
        const jet::Field field = rs.Fields(i);
        const jet::FieldDef* fd = def.findField(field.Name());
        // A recordset field may carry a name other than its table column, so SourceField is tried
        // as a second name for the definition.
        if (!fd && !field.SourceField().isEmpty())
            fd = def.findField(field.SourceField());
        if (!fd)
            fd = &def.Field(field.Name()); // raises "not found"
        const jet::Value value = field.Value();
        const QString label = (fd->ValidationText.isEmpty() ? field.Name() : fd->ValidationText).toUpper();
        // AutoIncrement fields are exempt because the database fills them when the new record is
        // saved.
        if (fd->Required && value.isNothing() && !fd->AutoIncrement)
            return QStringLiteral("Wymagane jest wprowadzenie danych do pola [") + label +
                   QStringLiteral("]. Wprowadź dane i spróbuj ponownie.");
        // Only text values are tested here, so a number or Null in such a field passes this check.
        if (!fd->AllowZeroLength && value.kind() == jet::Value::Kind::Text && value.toString().isEmpty())
            return QStringLiteral("Pole [") + label +
                   QStringLiteral("] nie może być puste. Wprowadź dane i spróbuj ponownie.");
    }
    return {};
}

bool RstCheck(const jet::Database& database, const jet::Recordset& recordset, const QString& table)
{
    try {
        const QString message = RstCheckMessage(database, recordset, table);
        if (message.isEmpty())
            return true;
        Desktop().MsgBox(message, Msg::OK | Msg::Information);
        return false;
    } catch (...) {
        ErrorShow(QStringLiteral("RstCheck"));
        return false;
    }
}

QVariant RstToText(const jet::Field& field)
{
    try {
        const jet::Value v = field.Value();
        if (v.isNothing())
            return QVariant();
        const int type = field.Type();
        // The field type decides first, so a Text field holding digits stays text and a Yes/No
        // field gives 1 or 0. Only other types fall through to the value's kind.
        if (type == jet::dbText || type == jet::dbChar)
            return v.toVariant();
        if (type == jet::dbBoolean)
            return v.toBool() ? 1 : 0;
        switch (v.kind()) {
        case jet::Value::Kind::Date:
            return dateText(v.toDateTime());
        case jet::Value::Kind::Int:
        case jet::Value::Kind::Double:
            return numberText(v);
        case jet::Value::Kind::Bool:
            // A boolean value in a field of another type gives "-1" for true.
            return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        default:
            return v.toString();
        }
    } catch (...) {
        // The name is read in its own try so a second failure cannot escape. Without it, the
        // report reads "RstToText()".
        QString where;
        try {
            where = field.SourceTable() + QLatin1Char('.') + field.Name();
        } catch (...) {
            ErrIgnore("the field's name for the report cannot be read; the failure is reported without it");
        }
        ErrorShow(QStringLiteral("RstToText(") + where + QLatin1Char(')'));
        return QVariant();
    }
}

jet::Value EmptyToNull(const jet::Value& value)
{
    // isEmpty covers the empty value. A text counts only when it has no characters, so " " stays.
    if (value.isEmpty() || (value.kind() == jet::Value::Kind::Text && value.toString().isEmpty()))
        return jet::Value::null();
    return value;
}

jet::Value EmptyToNull(const QVariant& value)
{
    // An invalid QVariant has no value to convert and becomes Null directly.
    if (!value.isValid())
        return jet::Value::null();
    return EmptyToNull(jet::Value::fromVariant(value));
}

jet::Value EmptyToNull(const QString& value)
{
    return EmptyToNull(jet::Value(value));
}

jet::Value RstNeighbourValue(const jet::Recordset& recordset, const QString& fieldName)
{
    jet::Recordset rs = recordset;
    jet::Value result;
    // Each move and read is wrapped separately, so a failing step is skipped and the lookup goes
    // on. atEnd and beforeStart start true, so a test that fails counts as having no neighbour.
    auto step = [](auto&& f) { IgnoreErrors("a failing step of the neighbour lookup is skipped", f); };
    step([&] { rs.MoveNext(); });
    bool atEnd = true;
    step([&] { atEnd = rs.Eof(); });
    if (!atEnd) {
        step([&] { result = rs.Fields(fieldName).Value(); });
        step([&] { rs.MovePrevious(); });
        return result;
    }
    // Past the last row, one step back returns to the current row and a second step reaches the
    // row before it.
    step([&] { rs.MovePrevious(); });
    step([&] { rs.MovePrevious(); });
    bool beforeStart = true;
    step([&] { beforeStart = rs.Bof(); });
    // With a single row, the second MovePrevious goes before the first row and the empty value
    // comes back.
    if (beforeStart)
        return jet::Value();
    step([&] { result = rs.Fields(fieldName).Value(); });
    step([&] { rs.MoveNext(); });
    return result;
}
