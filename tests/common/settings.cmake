# Settings: registry functions, program settings and parameter cache, settings keys.
dz_add_test(tst_ModSysRegistry SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysRegistry.cpp LIBS dz_common)
dz_add_test(tst_ModSysSettings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysSettings.cpp LIBS dz_common)
dz_add_test(tst_ModSysRegKeys SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysRegKeys.cpp
            LIBS dz_common SQLite::SQLite3)
