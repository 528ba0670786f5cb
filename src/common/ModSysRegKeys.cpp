#include "ModSysRegKeys.h"

QString RegBaseKeyPath(const QString& baseName)
{
    return baseName;
}
QString RegPrintKeyPath(const QString& printer, const QString& paper)
{
    return printer + paper;
}
QString RegReportKeyPath(const QString& report)
{
    return report;
}
void RegBaseKeySave(const QString&, const QString&) {}
void RegBaseKeyRename(const QString&, const QString&, const QString&) {}
void RegPrintKeySave(const QString&, const QString&, qint16, qint16, qint16, qint16) {}
bool RegPrintKeyRead(const QString&, const QString&, qint16& standard, qint16& top, qint16& bottom,
                     qint16& left)
{
    standard = 1;
    top = 15;
    bottom = 15;
    left = 20;
    return false;
}
void RepReportKeySave(const QString&, const QString&, const QString&) {}
QString RegReportKeyRead(const QString&, const QString&)
{
    return {};
}
