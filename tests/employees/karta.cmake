# The employee card.
dz_add_test(tst_dokSWPRA SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dokSWPRA.cpp
            LIBS dz_employees_gui dz_strukton dz_common_fakes dz_desktop_fake dz_test_support)
