# Contractor import: the file reader and parser, the import and the dialog.
dz_add_test(tst_ImportPlik SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ImportPlik.cpp LIBS dz_employees_gui)
dz_add_test(tst_ImportKontrahenci SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ImportKontrahenci.cpp
            LIBS dz_employees_gui dz_strukton dz_common_fakes dz_desktop_fake)
dz_add_test(tst_dlgImport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dlgImport.cpp
            LIBS dz_employees_gui dz_strukton dz_common_fakes dz_desktop_fake)
