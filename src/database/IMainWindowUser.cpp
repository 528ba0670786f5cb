/*
 * Holds the main-window hooks in one file-level pointer, replaced by each Set call.
 */
#include "IMainWindowUser.h"

namespace {
IMainWindowUser* g_hooks = nullptr;
}

IMainWindowUser* MainWindowUser()
{
    return g_hooks;
}

void MainWindowUserSet(IMainWindowUser* hooks)
{
    g_hooks = hooks;
}
