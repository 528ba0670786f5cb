# The five dictionary windows (one class, five configurations) and the menu commands that open them.
target_sources(dz_employees_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sloSlownik.cpp ${CMAKE_CURRENT_LIST_DIR}/sloSlownik.h
    ${CMAKE_CURRENT_LIST_DIR}/SlownikiOkna.cpp ${CMAKE_CURRENT_LIST_DIR}/SlownikiOkna.h)
