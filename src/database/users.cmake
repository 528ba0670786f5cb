# Users: the users dialog with the program rights page, the register access dialog and what they change
# in the database; the main window's users command in dz_database_komendy.
list(APPEND DATABASE_SOURCES
    ModSysUzytkownicy.cpp ModSysUzytkownicy.h
    ModSysDostep.cpp ModSysDostep.h)
list(APPEND DATABASE_GUI_SOURCES
    dlgBazaUzyt.cpp dlgBazaUzytProgram.cpp dlgBazaUzyt.h dlgBazaUzyt.ui
    dlgBazaDostep.cpp dlgBazaDostep.h dlgBazaDostep.ui)
add_library(dz_database_komendy STATIC ${CMAKE_CURRENT_LIST_DIR}/UzytkownicyKomendy.cpp
            ${CMAKE_CURRENT_LIST_DIR}/UzytkownicyKomendy.h)
target_include_directories(dz_database_komendy PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dz_database_komendy PUBLIC dz_database_gui dz_shell)
