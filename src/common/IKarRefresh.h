#pragma once

#include <QString>

// Reloading a list window. With UseFilter True the kept stored filter stays applied; non-empty texts
// replace the kept filter condition (terms beginning " AND "), its description and its name. QueryHaving
// is passed on by the filter dialogs and may be ignored.
class IKarRefresh
{
public:
    virtual ~IKarRefresh() = default;
    virtual void KarRefresh(bool UseFilter, const QString& Query = QString(),
                            const QString& QueryHaving = QString(), const QString& opisFiltr = QString(),
                            const QString& nazwaFiltr = QString()) = 0;
};
