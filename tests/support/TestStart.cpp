#include "DzLocale.h"

#include <QCoreApplication>

// Every test program sets the process's locale as the program does, right after its application object
// (QTEST_MAIN's, or its own) is made.
Q_COREAPP_STARTUP_FUNCTION(DzLocaleSet)
