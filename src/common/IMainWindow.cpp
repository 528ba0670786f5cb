/*
 * Keeps the main window in one global pointer; MainWindowRequired raises error 91 where MainWindow
 * would return nullptr.
 */
#include "IMainWindow.h"

#include "AppInfo.h"
#include "DzError.h"

namespace {
IMainWindow* g_main = nullptr;
}

IMainWindow* MainWindow()
{
    return g_main;
}

void MainWindowSet(IMainWindow* window)
{
    g_main = window;
}

IMainWindow& MainWindowRequired()
{
    if (!g_main)
        throw DzError(91, QStringLiteral("Object variable or With block variable not set"), AppProductName());
    return *g_main;
}
