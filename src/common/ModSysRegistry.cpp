#include "ModSysRegistry.h"

QString RegKeyName(const QString& name)
{
    return name;
}
void RegKeyCreate(const QString&, RegRoot) {}
bool RegKeyDelete(const QString&, const QString&)
{
    return false;
}
void RegValueWrite(const QString&, const QString&, const QVariant&, int) {}
bool RegKeyExists(const QString&)
{
    return false;
}
QVariant RegValueGet(const QString&, const QString&)
{
    return {};
}
bool RegEnumKeys(const QString&, QStringList&)
{
    return false;
}
bool RegKeyDeleteTree(const QString&, const QString&)
{
    return true;
}
void RegSave(const QString&, const QString&, const QString&) {}
QString RegRead(const QString&, const QString&, const QString& defaultText)
{
    return defaultText;
}
