#pragma once

#include "JetConstants.h"

#include <QString>

namespace jet {

// The description of one table field: what Database::CreateTable writes and TableDefs reads back.
// Properties SQLite has no place for (the exact type, size, Required, AllowZeroLength, validation,
// default) are kept in the file's metadata table "dzsys_fields".
struct FieldDef
{
    QString Name;
    DataTypeEnum Type = dbText;
    int Size = 0; // dbText: characters (1..255, 0 = 255); dbBinary: bytes; others: filled in when read
    bool AutoIncrement = false; // AutoNumber: Type must be dbLong
    bool Required = false;
    bool AllowZeroLength = false;
    QString ValidationRule;  // Jet expression with the field implied: ">=0", "Is Null Or >0", "In ('L','S')"
    QString ValidationText;  // shown (error 3316) when the rule refuses a value
    QString DefaultValue;    // Jet expression: "0", "True", "'L'", "Date()"
    int OrdinalPosition = 0; // filled in when read

    // dbAutoIncrField, dbFixedField or dbVariableField as a DAO field reports them.
    long Attributes() const;

    // Shorthands for building descriptions.
    static FieldDef Text(const QString& name, int size);
    static FieldDef Memo(const QString& name);
    static FieldDef Long(const QString& name);
    static FieldDef Integer(const QString& name);
    static FieldDef Byte(const QString& name);
    static FieldDef Double(const QString& name);
    static FieldDef Currency(const QString& name);
    static FieldDef Date(const QString& name);
    static FieldDef YesNo(const QString& name);
    static FieldDef AutoNumber(const QString& name);
    static FieldDef Binary(const QString& name, int size);
    static FieldDef OLE(const QString& name);
};

} // namespace jet
