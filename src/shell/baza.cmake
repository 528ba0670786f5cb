# The database menu's maintenance commands and the database dialogs they open.
add_library(dz_shell_baza STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BazaKomendy.cpp ${CMAKE_CURRENT_LIST_DIR}/BazaKomendy.h)
target_include_directories(dz_shell_baza PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dz_shell_baza PUBLIC dz_shell)
