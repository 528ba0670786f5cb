#pragma once

#include "TableDef.h"

#include <QList>

namespace jet {

// The tables of a database (system and metadata tables left out), in name order.
class TableDefs
{
public:
    TableDefs() = default;
    explicit TableDefs(QList<TableDef> tables) : m_tables(std::move(tables)) {}

    int Count() const { return int(m_tables.size()); }
    const TableDef& Item(int index) const;           // error 3265 when out of range
    const TableDef& Item(const QString& name) const; // case ignored; error 3265 when missing
    const TableDef& operator[](int index) const { return Item(index); }
    const TableDef& operator[](const QString& name) const { return Item(name); }
    bool Contains(const QString& name) const;

    QList<TableDef>::const_iterator begin() const { return m_tables.cbegin(); }
    QList<TableDef>::const_iterator end() const { return m_tables.cend(); }

private:
    QList<TableDef> m_tables;
};

} // namespace jet
