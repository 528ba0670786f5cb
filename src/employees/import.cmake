# Contractor import from a text file: the reader and parser, the import, the dialog and its command.
target_sources(dz_employees_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ImportPlik.cpp ${CMAKE_CURRENT_LIST_DIR}/ImportPlik.h
    ${CMAKE_CURRENT_LIST_DIR}/ImportKontrahenci.cpp ${CMAKE_CURRENT_LIST_DIR}/ImportKontrahenci.h
    ${CMAKE_CURRENT_LIST_DIR}/dlgImport.cpp ${CMAKE_CURRENT_LIST_DIR}/dlgImport.h
    ${CMAKE_CURRENT_LIST_DIR}/dlgImport.ui)
