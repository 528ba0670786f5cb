# The shell's dialogs: About box, company data, program parameters; their menu commands.
add_library(dz_shell_dialogs STATIC
    ${CMAKE_CURRENT_LIST_DIR}/frmAbout.cpp ${CMAKE_CURRENT_LIST_DIR}/frmAbout.h
    ${CMAKE_CURRENT_LIST_DIR}/dlgBazaFirma.cpp ${CMAKE_CURRENT_LIST_DIR}/dlgBazaFirma.h
    ${CMAKE_CURRENT_LIST_DIR}/dlgParPakiet.cpp ${CMAKE_CURRENT_LIST_DIR}/dlgParPakiet.h
    ${CMAKE_CURRENT_LIST_DIR}/dlgParPakiet.ui
    ${CMAKE_CURRENT_LIST_DIR}/DialogiKomendy.cpp ${CMAKE_CURRENT_LIST_DIR}/DialogiKomendy.h)
target_include_directories(dz_shell_dialogs PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dz_shell_dialogs PUBLIC dz_shell dz_registers_gui)
