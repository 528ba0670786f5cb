# The item store, against fixture databases.
set(DZ_ITEMS_TEST_LIBS dz_items dz_strukton dz_desktop_fake SQLite::SQLite3)
dz_add_test(tst_PrzedmiotNumer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_PrzedmiotNumer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyFixture.h LIBS ${DZ_ITEMS_TEST_LIBS})
# The employee delete moves items too; it is tested with the other writes of many rows.
dz_add_test(tst_PrzedmiotZapis SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_PrzedmiotZapis.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyFixture.h LIBS ${DZ_ITEMS_TEST_LIBS} dz_employees_gui)
dz_add_test(tst_SprzetWybor SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_SprzetWybor.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyFixture.h LIBS ${DZ_ITEMS_TEST_LIBS})
dz_add_test(tst_ZrodloDane SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ZrodloDane.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyFixture.h LIBS ${DZ_ITEMS_TEST_LIBS})
dz_add_test(tst_PrzedmiotDane SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_PrzedmiotDane.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyFixture.h LIBS ${DZ_ITEMS_TEST_LIBS})
