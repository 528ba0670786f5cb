# Maintenance of database files: compacting, copies, restore, save as, repair and rename, with failures
# injected at each file step and a helper process killed in the middle of a step.
add_library(dz_konserwacja_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/konserwacja/KonserwacjaFixture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/konserwacja/KonserwacjaFixture.h)
target_include_directories(dz_konserwacja_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR}/konserwacja)
target_link_libraries(dz_konserwacja_fixture PUBLIC dz_bazy_fixture SQLite::SQLite3)

add_executable(KonserwacjaPomocnik ${CMAKE_CURRENT_LIST_DIR}/konserwacja/KonserwacjaPomocnik.cpp)
target_link_libraries(KonserwacjaPomocnik PRIVATE dz_database_gui dz_desktop_fake dz_common_fakes)

foreach(test tst_ModSysKonserwacja tst_ModSysPlikBazy tst_ModSysOdmowy tst_ModSysNaprawa tst_dlgBazaWlas
             tst_dlgBazaRejestr tst_ModSysBazaPowod tst_ModSysPrawa)
  dz_add_test(${test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/konserwacja/${test}.cpp
              LIBS dz_konserwacja_fixture dz_desktop_fake dz_common_fakes)
  target_compile_definitions(${test} PRIVATE DZ_POMOCNIK="$<TARGET_FILE:KonserwacjaPomocnik>"
                             DZ_STRUKTON_DIR="$<TARGET_FILE_DIR:strukton>")
  add_dependencies(${test} KonserwacjaPomocnik strukton)
endforeach()
dz_add_test(tst_JetSalvage SOURCES ${CMAKE_CURRENT_LIST_DIR}/konserwacja/tst_JetSalvage.cpp LIBS dz_konserwacja_fixture)
dz_add_test(tst_JetSalvageKatalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/konserwacja/tst_JetSalvageKatalog.cpp
            LIBS dz_konserwacja_fixture)
target_include_directories(tst_JetSalvageKatalog PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/jet)
dz_add_test(tst_JetSalvageUsuniete SOURCES ${CMAKE_CURRENT_LIST_DIR}/konserwacja/tst_JetSalvageUsuniete.cpp
            LIBS dz_konserwacja_fixture)
target_include_directories(tst_JetSalvageUsuniete PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform/jet)
