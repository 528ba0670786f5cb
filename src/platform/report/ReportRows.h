#pragma once
#include "jet/Value.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <vector>

namespace jet {
class Recordset;
}

namespace report {

// The rows of a query result held in memory. Fields are found by name ignoring case, qualified names
// ("swgkv.Nazwa") included; a field the rows lack reads as Null, except "Wartosc", which is Ilosc × Cenazak
// when both are there.
class ReportRows
{
public:
    ReportRows() = default;
    ReportRows(QStringList fieldNames, std::vector<std::vector<jet::Value>> rows);
    // Reads every record from the current one to the end.
    static ReportRows fromRecordset(jet::Recordset& rs);

    qsizetype count() const { return qsizetype(m_rows.size()); }
    const QStringList& fieldNames() const { return m_names; }
    int fieldIndex(const QString& name) const; // -1 when missing
    jet::Value value(qsizetype row, const QString& field) const;

private:
    QStringList m_names;
    QHash<QString, int> m_index;
    std::vector<std::vector<jet::Value>> m_rows;
};

} // namespace report
