/*
 * Looks up a table's fields by name with a linear, case-insensitive scan. Field turns a miss into
 * a DzError with ErrItemNotFound, while findField returns nullptr.
 */
#include "TableDef.h"

#include "DzError.h"
#include "JetErrorNumbers.h"

namespace jet {

const FieldDef* TableDef::findField(const QString& name) const
{
    for (const FieldDef& f : Fields) {
        // The first match in field order wins if two names differ only in case.
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

const FieldDef& TableDef::Field(const QString& name) const
{
    if (const FieldDef* f = findField(name))
        return *f;
    throw DzError(ErrItemNotFound, QStringLiteral("Nie znaleziono elementu w tej kolekcji."),
                  QStringLiteral("DAO.Fields"));
}

} // namespace jet
