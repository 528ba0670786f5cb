# Users: the users dialog with its program rights page and the register access dialog.
dz_add_test(tst_dlgBazaUzyt SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dlgBazaUzyt.cpp
            LIBS dz_database_gui dz_strukton dz_desktop_fake dz_test_support)
dz_add_test(tst_dlgBazaDostep SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dlgBazaDostep.cpp
            LIBS dz_database_gui dz_strukton dz_desktop_fake SQLite::SQLite3)
dz_add_test(tst_UzytkownicyKomendy SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_UzytkownicyKomendy.cpp
            LIBS dz_database_komendy dz_shell_fixture dz_test_support)
