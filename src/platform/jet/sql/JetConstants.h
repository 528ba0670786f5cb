#pragma once

// Numbers of the engine's enumerations, kept so that code written against them reads as expected.
namespace jet {

// Recordset kinds for Database::OpenRecordset.
enum RecordsetTypeEnum {
    dbOpenTable = 1,       // opened as a dynaset over the whole table
    dbOpenDynaset = 2,     // updatable when the query reads one table
    dbOpenSnapshot = 4,    // read-only, rows fixed when read
    dbOpenForwardOnly = 8, // read-only, moves forward only
};

// Options of OpenRecordset and Execute.
enum RecordsetOptionEnum {
    dbReadOnly = 4,
    dbFailOnError = 128,
};

// Field types (Field::Type, FieldDef::Type).
enum DataTypeEnum {
    dbBoolean = 1,  // Yes/No, stored -1 / 0
    dbByte = 2,     // 0..255
    dbInteger = 3,  // 16-bit
    dbLong = 4,     // 32-bit; AutoNumber is dbLong with dbAutoIncrField
    dbCurrency = 5, // four decimals
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,        // stored as ISO 8601 text
    dbBinary = 9,      // short binary (size in bytes)
    dbText = 10,       // Text(n), n characters at most
    dbLongBinary = 11, // OLE object / long binary
    dbMemo = 12,
    dbGUID = 15,
    dbChar = 18,
};

// Field attributes (Field::Attributes, FieldDef::Attributes).
enum FieldAttributeEnum {
    dbFixedField = 1,
    dbVariableField = 2,
    dbAutoIncrField = 16,
    dbUpdatableField = 32,
};

// Recordset::EditMode.
enum EditModeEnum {
    dbEditNone = 0,
    dbEditInProgress = 1,
    dbEditAdd = 2,
};

} // namespace jet
