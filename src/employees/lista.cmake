# The employee list window, the shared list-window commands and the employee commands of the main window.
target_sources(dz_employees_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/karSWPRA.cpp ${CMAKE_CURRENT_LIST_DIR}/karSWPRA.h
    ${CMAKE_CURRENT_LIST_DIR}/PracownicyUsun.cpp ${CMAKE_CURRENT_LIST_DIR}/PracownicyUsun.h
    ${CMAKE_CURRENT_LIST_DIR}/KartotekaKomendy.cpp ${CMAKE_CURRENT_LIST_DIR}/KartotekaKomendy.h
    ${CMAKE_CURRENT_LIST_DIR}/PracownicyKomendy.cpp ${CMAKE_CURRENT_LIST_DIR}/PracownicyKomendy.h)
