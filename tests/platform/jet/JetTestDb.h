/*
 * Helpers the Jet tests share: a macro that passes only when an expression raises a DzError of the
 * expected number whose source starts with "DAO", a printer that keeps Null and Empty apart from
 * ordinary values, and a builder of the kvkar item table. The table has one field of each kind the
 * program uses, with rules, defaults and two indexes. Other tests check these exact settings, so
 * its field order, sizes and messages are part of what they expect.
 */
#pragma once

#include "DzError.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/Database.h"

#include <QTemporaryDir>
#include <QTest>

// Runs an expression that must raise the given Jet error.
#define QVERIFY_JET_ERROR(expr, num)                                                                         \
    do {                                                                                                     \
        bool raised_ = false;                                                                                \
        try {                                                                                                \
            expr;                                                                                            \
        } catch (const DzError& e) {                                                                         \
            raised_ = true;                                                                                  \
            if (e.number() != (num))                                                                         \
                QFAIL(qPrintable(QStringLiteral("expected %1, got %2: %3")                                   \
                                     .arg(num)                                                               \
                                     .arg(e.number())                                                        \
                                     .arg(e.description())));                                                \
            QVERIFY2(e.source().startsWith(QLatin1String("DAO")), qPrintable(e.source()));                   \
        }                                                                                                    \
        QVERIFY2(raised_, "no error raised: " #expr);                                                        \
    } while (false)

// Value of a Value for comparisons in tables: Null as "<Null>", Empty as "<Empty>".
inline QString show(const jet::Value& v)
{
    // Null is tested first; the tests show that a Null value is not Empty, while a Value built
    // with no arguments is.
    if (v.isNull())
        return QStringLiteral("<Null>");
    if (v.isEmpty())
        return QStringLiteral("<Empty>");
    return v.toString();
}

// A table of items with the field kinds the program uses.
inline jet::TableDef itemTable()
{
    using jet::FieldDef;
    jet::TableDef t;
    t.Name = QStringLiteral("kvkar");
    t.Fields << FieldDef::AutoNumber(QStringLiteral("indkvi")) << FieldDef::Text(QStringLiteral("Nazwa"), 10)
             << FieldDef::Text(QStringLiteral("Numkvi"), 30) << FieldDef::Double(QStringLiteral("Ilosc"))
             << FieldDef::Currency(QStringLiteral("Cenazak")) << FieldDef::Date(QStringLiteral("Datazak"))
             << FieldDef::YesNo(QStringLiteral("Srodek")) << FieldDef::Long(QStringLiteral("Indpra"))
             << FieldDef::Memo(QStringLiteral("Uwagi")) << FieldDef::OLE(QStringLiteral("Ikona"));
    // Indexes follow the order of the chain above (0 indkvi, 1 Nazwa, 2 Numkvi, 3 Ilosc, 4
    // Cenazak, 6 Srodek, 7 Indpra), so moving a field there moves these rules onto another field.
    t.Fields[1].Required = true;
    t.Fields[1].ValidationText = QStringLiteral("Nazwa przedmiotu");
    t.Fields[2].AllowZeroLength = false;
    // A negative Ilosc breaks this rule, and the error carries the ValidationText below;
    // storageRules compares that text word for word.
    t.Fields[3].ValidationRule = QStringLiteral(">=0");
    t.Fields[3].ValidationText = QStringLiteral("Ilość nie może być ujemna");
    t.Fields[3].DefaultValue = QStringLiteral("1");
    // This rule has no text of its own: a price of 5e6 falls outside it and raises the field-rule
    // error instead.
    t.Fields[4].ValidationRule = QStringLiteral("Is Null Or Between 0 And 1000000");
    // An AddNew shows these defaults before any value is set: Srodek reads false and Ilosc reads
    // 1.
    t.Fields[6].DefaultValue = QStringLiteral("False");
    t.Fields[7].DefaultValue = QStringLiteral("0");
    jet::IndexDef pk;
    pk.Name = QStringLiteral("PrimaryKey");
    pk.Fields << QStringLiteral("indkvi");
    pk.Primary = true;
    jet::IndexDef byName;
    byName.Name = QStringLiteral("Nazwa");
    byName.Fields << QStringLiteral("Nazwa");
    // PrimaryKey must stay first and Nazwa second, because tableDefsCarryTheMetadata checks the
    // indexes by position.
    t.Indexes << pk << byName;
    return t;
}
