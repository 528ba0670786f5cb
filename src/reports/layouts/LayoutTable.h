#pragma once
#include <QList>
#include <QString>

namespace report {

// What a detail column shows; the kind gives the prefix of its objects' names (txt, num, dat, uwa).
enum class ColumnKind { Text, Number, Date, Note, RecordNumber, Blank };

struct LayoutColumn
{
    QString name;    // object name without prefix: kolName, txtName ...
    QString heading; // column heading
    QString field;   // recordset field
    ColumnKind kind = ColumnKind::Text;
    int weight = 1000; // share of the printable width
    int decimals = -1;
};

// How a layout is built: a column list, a tree card with one detail section per depth, a document with
// signatures, or the statistics grouped by kind.
enum class LayoutVariant { List, TreeCard, Document, Statistics };

struct LayoutDef
{
    QString name;
    QString title;
    QString summary;
    char fieldSet = 'B'; // A employees, B items with value, C items, D items in tree order, E statistics
    LayoutVariant variant = LayoutVariant::List;
    bool landscape = false;
    QList<LayoutColumn> columns;
};

const QList<LayoutDef>& layoutDefs();

// The columns of the given names (the object names without prefix: Lp, Numkvi, Nazpra, Wzrost ...) that a
// layout of the field set can print, in the order given; an unknown name raises 3265.
QList<LayoutColumn> layoutColumns(char fieldSet, const QStringList& names);

} // namespace report
