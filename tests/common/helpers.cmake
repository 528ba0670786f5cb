# Helpers: window registry, form, recordset, status, file and program-wide helpers.
# dz_common_fakes: the main window and the services of later subsystems as test stand-ins, for every test.
add_library(dz_common_fakes STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fakes/FakeMainWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/fakes/FakeMainWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/fakes/FakeRegisterServices.h ${CMAKE_CURRENT_LIST_DIR}/fakes/FakeReportServices.h)
target_include_directories(dz_common_fakes PUBLIC ${CMAKE_CURRENT_LIST_DIR}/fakes)
target_link_libraries(dz_common_fakes PUBLIC dz_common_gui)

dz_add_test(tst_ModSysForm SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysForm.cpp
            LIBS dz_common_fakes dz_desktop_fake dz_test_support)
dz_add_test(tst_ModSysRst SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysRst.cpp LIBS dz_common dz_desktop_fake)
dz_add_test(tst_ModSysFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysFile.cpp LIBS dz_common Qt6::Gui)
dz_add_test(tst_ModSysStatus SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysStatus.cpp
            LIBS dz_common_fakes dz_desktop_fake dz_test_support)
dz_add_test(tst_ModSysProgram SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysProgram.cpp
            LIBS dz_common_fakes dz_desktop_fake)
dz_add_test(tst_DialogLook SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_DialogLook.cpp
            LIBS dz_common_fakes dz_desktop_fake)
dz_add_test(tst_DzApplication SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_DzApplication.cpp LIBS dz_common_gui)
dz_test_sonda_startu(tst_DzApplication)
dz_add_test(tst_ModSysPola SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ModSysPola.cpp
            LIBS dz_common_fakes dz_desktop_fake dz_test_support)
