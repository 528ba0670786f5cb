# The employee list window on a fixture database.
dz_add_test(tst_karSWPRA SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_karSWPRA.cpp
            LIBS dz_employees_gui dz_strukton dz_common_fakes dz_desktop_fake SQLite::SQLite3)
# The list windows inside the main window: the list commands switched on activation, the pop-up menu,
# the sums command of the item list.
dz_add_test(tst_KartotekaKomendy SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_KartotekaKomendy.cpp
            LIBS dz_employees_gui dz_items_gui dz_shell_fixture)
