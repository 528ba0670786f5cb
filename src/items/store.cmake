# The item store: numbering, moves, copies, split, deletes and the selection arrays for printing.
target_sources(dz_items PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyWspolne.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyWspolne.h
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotNumer.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotNumer.h
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotPrzenies.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotPrzenies.h
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotKopia.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotKopia.h
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotUsun.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotUsun.h
    ${CMAKE_CURRENT_LIST_DIR}/SprzetWybor.cpp ${CMAKE_CURRENT_LIST_DIR}/SprzetWybor.h)
target_sources(dz_items PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotDane.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotDane.h
    ${CMAKE_CURRENT_LIST_DIR}/ZrodloDane.cpp ${CMAKE_CURRENT_LIST_DIR}/ZrodloDane.h)
