#pragma once

#include "FieldDef.h"
#include "IndexDef.h"

#include <QList>
#include <QString>

namespace jet {

// A table's description: fields in order and indexes.
struct TableDef
{
    QString Name;
    QList<FieldDef> Fields;
    QList<IndexDef> Indexes;

    // The field of that name (case ignored), or nullptr.
    const FieldDef* findField(const QString& name) const;
    // The field of that name (case ignored); error 3265 when there is none.
    const FieldDef& Field(const QString& name) const;
};

} // namespace jet
