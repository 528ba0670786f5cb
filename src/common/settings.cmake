# Settings: registry functions over the settings store, program settings and parameter cache,
# known-database, printer and report keys. They need no desktop: library dz_settings, which the creator
# tool links too.
list(APPEND SETTINGS_SOURCES
    ModSysRegistry.cpp ModSysRegistry.h
    ModSysSettings.cpp ModSysSettings.h
    ModSysRegKeys.cpp ModSysRegKeys.h)
list(APPEND SETTINGS_LIBS dz_registry)
