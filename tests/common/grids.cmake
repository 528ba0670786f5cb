# Grids: window layouts, grid commands, progress bar and flex-grid helpers, sums row.
foreach(t ModSysLayout ModSysGrid ModSysSuma)
  string(TOLOWER ${t} lower)
  dz_add_test(test_grids_${lower} SOURCES ${CMAKE_CURRENT_LIST_DIR}/grids/tst_${t}.cpp
              ${CMAKE_CURRENT_LIST_DIR}/grids/TestListWindow.h LIBS dz_common_fakes dz_desktop_fake)
  target_include_directories(test_grids_${lower} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/grids
                             ${CMAKE_CURRENT_LIST_DIR}/../platform/grid)
endforeach()
