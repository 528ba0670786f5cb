# Grids: window layouts, grid commands, progress bar and flex-grid helpers, sums row.
foreach(t ModSysLayout ModSysGrid ModSysSuma)
  dz_add_test(tst_${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/grids/tst_${t}.cpp
              ${CMAKE_CURRENT_LIST_DIR}/grids/TestListWindow.h LIBS dz_common_fakes dz_desktop_fake)
  target_include_directories(tst_${t} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/grids
                             ${CMAKE_CURRENT_LIST_DIR}/../platform/grid)
endforeach()
dz_add_test(tst_KartotekaFiltr SOURCES ${CMAKE_CURRENT_LIST_DIR}/grids/tst_KartotekaFiltr.cpp LIBS dz_common)
