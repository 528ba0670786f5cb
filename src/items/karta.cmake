# The item card with its attached files, and the function that opens it.
add_library(dz_items_gui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/dokKVKAR.cpp ${CMAKE_CURRENT_LIST_DIR}/dokKVKAR.h
    ${CMAKE_CURRENT_LIST_DIR}/dokKVKAR.ui ${CMAKE_CURRENT_LIST_DIR}/dokKVKARZrodla.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotKarta.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotKarta.h)
target_include_directories(dz_items_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(dz_items_gui PUBLIC dz_items dz_employees_gui dz_registers_gui dz_common_gui dz_controls
                      Qt6::Widgets)
