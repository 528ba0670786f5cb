# The item list window with its sums row, and the command that opens it.
target_sources(dz_items PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyLista.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyLista.h)
target_sources(dz_items_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/karKVKAR.cpp ${CMAKE_CURRENT_LIST_DIR}/karKVKAR.h
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyKomendy.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyKomendy.h)
