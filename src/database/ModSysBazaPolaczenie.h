#pragma once

#include <functional>

// Called after every BaseConnect and BaseDisconnect (the main window shows whether the database is open
// read-only); gives back the hook it replaces.
std::function<void()> BazaPolaczenieSetHook(std::function<void()> hook);
