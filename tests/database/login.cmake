# Login: current user, rights checks and exclusion lists, login and password dialogs.
dz_add_test(tst_ModSysUprawnienia SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysUprawnienia.cpp
            ${CMAKE_CURRENT_LIST_DIR}/FakeMainWindowUser.h
            LIBS dz_database_gui dz_strukton)
dz_add_test(tst_ModSysUzytkownik SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysUzytkownik.cpp
            ${CMAKE_CURRENT_LIST_DIR}/FakeMainWindowUser.h
            LIBS dz_database dz_strukton dz_common_fakes)
dz_add_test(tst_dlgLogin SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dlgLogin.cpp
            LIBS dz_database_gui dz_strukton dz_desktop_fake dz_test_support)
