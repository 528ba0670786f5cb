#pragma once

#include <QString>

// Saving a list window's layout ("1") or going back to the standard layout ("0").
class IKarSaveParam
{
public:
    virtual ~IKarSaveParam() = default;
    virtual void KarSaveParam(const QString& opcja) = 0;
};
