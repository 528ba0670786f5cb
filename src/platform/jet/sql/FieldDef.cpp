/*
 * Builds field descriptions: one helper fills name, type and size, and each shorthand calls it
 * with its own type, leaving every other property at its default; Attributes derives DAO-style
 * flags from the type and AutoIncrement.
 */
#include "FieldDef.h"

namespace jet {

long FieldDef::Attributes() const
{
    // Text, Memo, OLE and Binary count as variable, every other type as fixed. An AutoNumber thus
    // reports 1 | 16 | 32 = 49, and a Text field 2 | 32 = 34.
    long a = (Type == dbText || Type == dbMemo || Type == dbLongBinary || Type == dbBinary) ? dbVariableField
                                                                                            : dbFixedField;
    if (AutoIncrement)
        a |= dbAutoIncrField;
    return a | dbUpdatableField;
}

namespace {
FieldDef make(const QString& name, DataTypeEnum type, int size = 0)
{
    FieldDef f;
    f.Name = name;
    f.Type = type;
    f.Size = size;
    return f;
}
} // namespace

FieldDef FieldDef::Text(const QString& name, int size)
{
    return make(name, dbText, size);
}
FieldDef FieldDef::Memo(const QString& name)
{
    return make(name, dbMemo);
}
FieldDef FieldDef::Long(const QString& name)
{
    return make(name, dbLong);
}
FieldDef FieldDef::Integer(const QString& name)
{
    return make(name, dbInteger);
}
FieldDef FieldDef::Byte(const QString& name)
{
    return make(name, dbByte);
}
FieldDef FieldDef::Double(const QString& name)
{
    return make(name, dbDouble);
}
FieldDef FieldDef::Currency(const QString& name)
{
    return make(name, dbCurrency);
}
FieldDef FieldDef::Date(const QString& name)
{
    return make(name, dbDate);
}
FieldDef FieldDef::YesNo(const QString& name)
{
    return make(name, dbBoolean);
}
FieldDef FieldDef::AutoNumber(const QString& name)
{
    // The pair dbLong and AutoIncrement is what Attributes turns into dbAutoIncrField.
    FieldDef f = make(name, dbLong);
    f.AutoIncrement = true;
    return f;
}
FieldDef FieldDef::Binary(const QString& name, int size)
{
    return make(name, dbBinary, size);
}
FieldDef FieldDef::OLE(const QString& name)
{
    return make(name, dbLongBinary);
}

} // namespace jet
