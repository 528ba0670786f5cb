#include "DzLocale.h"

#include <QLocale>
#include <clocale>

void DzLocaleSet()
{
    // "C" is always there: the call cannot fail.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}
