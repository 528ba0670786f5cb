/*
 * Builds an in-memory table of query rows with a lowercase name index and answers lookups by row
 * and field name, qualified names included. fromRecordset copies the recordset and records which
 * columns are currency. value and amount both resolve names through fieldIndex, and value computes
 * Wartosc when no column has that name.
 */
#include "ReportRows.h"

#include "jet/dao/Field.h"
#include "jet/sql/JetConstants.h"
#include "jet/dao/Recordset.h"

namespace report {

ReportRows::ReportRows(QStringList fieldNames, std::vector<std::vector<jet::Value>> rows)
    : m_names(std::move(fieldNames)), m_rows(std::move(rows))
{
    for (int i = 0; i < m_names.size(); ++i) {
        // Keys are lowercase for case-blind lookup; of two columns with the same name, the first
        // keeps the key.
        const QString key = m_names[i].toLower();
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

// Reads from the current record on, so the recordset is left at Eof.
ReportRows ReportRows::fromRecordset(jet::Recordset& rs)
{
    const int n = rs.FieldCount();
    QStringList names;
    QList<bool> currency;
    for (int i = 0; i < n; ++i) {
        names << rs.Fields(i).Name();
        // One flag per column, read later by isAmount.
        currency << (rs.Fields(i).Type() == jet::dbCurrency);
    }
    std::vector<std::vector<jet::Value>> rows;
    while (!rs.Eof()) {
        std::vector<jet::Value> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.push_back(rs.Fields(i).Value());
        rows.push_back(std::move(row));
        rs.MoveNext();
    }
    // Currency flags are set after construction; rows made with the plain constructor have none,
    // so only Cenazak and Wartosc count as amounts there.
    ReportRows out(std::move(names), std::move(rows));
    out.m_currency = std::move(currency);
    return out;
}

int ReportRows::fieldIndex(const QString& name) const
{
    const auto it = m_index.constFind(name.toLower());
    if (it != m_index.cend())
        return *it;
    // An unqualified name finds a qualified column and the other way round.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Example: "swgkv.Nazwa" with no such column falls back to the column "Nazwa".
    if (dot >= 0)
        return m_index.value(name.mid(dot + 1).toLower(), -1);
    // Example: "Nazwa" finds the column "swgkv.Nazwa" by its last part; the first match wins.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].section(QLatin1Char('.'), -1).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

jet::Value ReportRows::value(qsizetype row, const QString& field) const
{
    if (row < 0 || row >= count())
        return jet::Value::null();
    const int i = fieldIndex(field);
    if (i >= 0)
        return m_rows[size_t(row)][size_t(i)];
    // Only reached when no column matches; Ilosc and Cenazak are found by the same rules, so
    // qualified columns serve too.
    if (field.compare(QLatin1String("Wartosc"), Qt::CaseInsensitive) == 0) {
        const jet::Value q = value(row, QStringLiteral("Ilosc"));
        const jet::Value p = value(row, QStringLiteral("Cenazak"));
        if (q.isNothing() || p.isNothing())
            return jet::Value::null();
        return jet::Value(Currency::product(q.toDouble(), Currency::fromDouble(p.toDouble())).toDouble());
    }
    return jet::Value::null();
}

bool ReportRows::isAmount(const QString& field) const
{
    const QString name = field.section(QLatin1Char('.'), -1);
    if (name.compare(QLatin1String("Cenazak"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Wartosc"), Qt::CaseInsensitive) == 0)
        return true;
    const int i = fieldIndex(field);
    // The bound check covers columns with no currency flag, as in rows made without fromRecordset.
    return i >= 0 && i < m_currency.size() && m_currency[i];
}

std::optional<Currency> ReportRows::amount(qsizetype row, const QString& field) const
{
    if (!isAmount(field))
        return std::nullopt;
    const jet::Value v = value(row, field);
    // A Bool is turned away even when isNumber accepts it, so a flag is never summed as money.
    if (!v.isNumber() || v.kind() == jet::Value::Kind::Bool)
        return std::nullopt;
    // A stored amount has four decimals; its double is the nearest to them.
    return Currency::fromDouble(v.toDouble());
}

} // namespace report
