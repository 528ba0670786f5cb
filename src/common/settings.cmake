# Settings: registry functions over the settings store, program settings and parameter cache,
# known-database, printer and report keys.
list(APPEND COMMON_SOURCES
    ModSysRegistry.cpp ModSysRegistry.h
    ModSysSettings.cpp ModSysSettings.h
    ModSysRegKeys.cpp ModSysRegKeys.h)
list(APPEND COMMON_LIBS dz_registry)
