/*
 * Gives the fixed identity texts of the program: product name, title, version and support address.
 */
#include "AppInfo.h"

QString AppProductName()
{
    return QStringLiteral("Deruroraz");
}

QString AppTitle()
{
    return QStringLiteral("Deruroraz");
}

QString AppVersion()
{
    return QStringLiteral("2.3.0");
}

QString AdresBledow()
{
    return QStringLiteral("pomoc@deruroraz.pl");
}
