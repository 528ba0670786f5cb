/*
 * Looks up a database's tables by position, or by name with a linear scan that ignores case; a
 * missing or out-of-range item throws a DzError with the item-not-found number and the source
 * "DAO.TableDefs", so both Item overloads either return a table or throw.
 */
#include "TableDefs.h"

#include "DzError.h"
#include "JetErrorNumbers.h"

namespace jet {

namespace {
[[noreturn]] void notFound()
{
    throw DzError(ErrItemNotFound, QStringLiteral("Nie znaleziono elementu w tej kolekcji."),
                  QStringLiteral("DAO.TableDefs"));
}
} // namespace

const TableDef& TableDefs::Item(int index) const
{
    if (index < 0 || index >= m_tables.size())
        notFound();
    return m_tables[index];
}

const TableDef& TableDefs::Item(const QString& name) const
{
    for (const TableDef& t : m_tables) {
        if (t.Name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    notFound();
}

bool TableDefs::Contains(const QString& name) const
{
    for (const TableDef& t : m_tables) {
        if (t.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace jet
