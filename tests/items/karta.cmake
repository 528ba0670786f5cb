# The item card.
dz_add_test(tst_dokKVKAR SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dokKVKAR.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyFixture.h
            LIBS dz_items_gui dz_strukton dz_common_fakes dz_desktop_fake dz_test_support SQLite::SQLite3)
# The item list window and its sums row.
dz_add_test(tst_karKVKAR SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_karKVKAR.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyFixture.h
            LIBS dz_items_gui dz_strukton dz_common_fakes dz_desktop_fake dz_test_support SQLite::SQLite3)
# The sums row of the item list after card saves and deletes.
dz_add_test(tst_karKVKARSumy SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_karKVKARSumy.cpp ${CMAKE_CURRENT_LIST_DIR}/PrzedmiotyFixture.h
            LIBS dz_items_gui dz_strukton dz_common_fakes dz_desktop_fake dz_test_support SQLite::SQLite3)
