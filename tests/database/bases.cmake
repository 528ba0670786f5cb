# Known databases: testing a file and the structure upgrade, the list at start and opening a file, the
# maintenance settings panel. The upgrade tests start the real creator tool from the build's bin folder.
add_library(dz_bazy_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/bazy/BazyFixture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/bazy/BazyFixture.h)
target_include_directories(dz_bazy_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR}/bazy)
target_link_libraries(dz_bazy_fixture PUBLIC dz_database_gui dz_strukton dz_test_support)

foreach(test tst_ModSysBazaSprawdz tst_ModSysBazy tst_ModSysBazaStrony tst_ModSysLepkiFolder)
  dz_add_test(${test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/bazy/${test}.cpp
              LIBS dz_bazy_fixture dz_desktop_fake dz_common_fakes)
  target_compile_definitions(${test} PRIVATE DZ_STRUKTON_DIR="$<TARGET_FILE_DIR:strukton>")
  add_dependencies(${test} strukton)
endforeach()
# Files of other programs are made with SQLite directly.
target_link_libraries(tst_ModSysBazaSprawdz PRIVATE SQLite::SQLite3)
target_link_libraries(tst_ModSysBazaStrony PRIVATE SQLite::SQLite3)
target_link_libraries(tst_ModSysLepkiFolder PRIVATE SQLite::SQLite3)
dz_add_test(tst_ParBazyPanel SOURCES ${CMAKE_CURRENT_LIST_DIR}/bazy/tst_ParBazyPanel.cpp
            LIBS dz_database_gui dz_desktop_fake)
