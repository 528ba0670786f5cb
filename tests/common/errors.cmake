# Errors: message file, error log, mail senders and the error dialog.
dz_add_test(tst_ModSysError SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysError.cpp LIBS dz_common dz_desktop_fake)
target_compile_definitions(tst_ModSysError PRIVATE DZ_PROGRAM_DIR="$<TARGET_FILE_DIR:deruroraz>")
dz_add_test(tst_dlgError SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dlgError.cpp
            LIBS dz_common_gui dz_desktop_fake dz_test_support)
