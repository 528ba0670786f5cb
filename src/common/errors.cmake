# Errors: the error reporter and its dialog, the message file and the error log, the mail senders.
list(APPEND COMMON_SOURCES
    ModSysIni.cpp ModSysIni.h
    ModSysError.cpp ModSysError.h
    ModSysMail.cpp ModSysMail.h)
list(APPEND COMMON_LIBS dz_desktop)
list(APPEND COMMON_GUI_SOURCES
    dlgError.cpp dlgError.h dlgError.ui)
list(APPEND COMMON_GUI_LIBS dz_desktop_gui)

# The message file ships next to the program: copied beside the deruroraz executable whenever the common
# library is built.
set(DZ_ERRORMSG_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/data/Errormsg.txt)
add_custom_target(dz_errormsg ALL
                  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DZ_ERRORMSG_SOURCE}
                          $<TARGET_FILE_DIR:deruroraz>/Errormsg.txt
                  SOURCES ${DZ_ERRORMSG_SOURCE}
                  VERBATIM)
cmake_language(DEFER CALL add_dependencies dz_common dz_errormsg)
