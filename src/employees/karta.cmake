# The employee card and the function that opens it.
target_sources(dz_employees_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/dokSWPRA.cpp ${CMAKE_CURRENT_LIST_DIR}/dokSWPRA.h
    ${CMAKE_CURRENT_LIST_DIR}/PracownikKarta.cpp ${CMAKE_CURRENT_LIST_DIR}/PracownikKarta.h)
