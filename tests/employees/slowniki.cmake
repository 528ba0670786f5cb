# The dictionary windows.
dz_add_test(tst_sloSlownik SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sloSlownik.cpp
            LIBS dz_employees_gui dz_strukton dz_common_fakes dz_desktop_fake dz_test_support)
dz_add_test(tst_SlownikiKomendy SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SlownikiKomendy.cpp
            LIBS dz_employees_gui dz_shell_fixture)
