#pragma once
#include "Currency.h"
#include "jet/sql/Value.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

namespace jet {
class Recordset;
}

namespace report {

// The rows of a query result held in memory. Fields are found by name ignoring case, qualified names
// ("swgkv.Nazwa") included; a field the rows lack reads as Null, except "Wartosc", which is Ilosc × Cenazak
// when both are there. Amounts (currency fields, the price "Cenazak" and the value "Wartosc") are exact
// decimals of four places: read them through amount().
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
    bool isAmount(const QString& field) const;
    // An amount field's value, exact; nothing when the field is no amount or the value is Null.
    std::optional<Currency> amount(qsizetype row, const QString& field) const;

private:
    QStringList m_names;
    QHash<QString, int> m_index;
    QList<bool> m_currency; // by column: read from a currency field
    std::vector<std::vector<jet::Value>> m_rows;
};

} // namespace report
