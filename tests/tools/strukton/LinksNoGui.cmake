# Fails when the program given as PROGRAM loads Qt Gui or Qt Widgets, directly or through another library.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM} RESOLVED_DEPENDENCIES_VAR found
     UNRESOLVED_DEPENDENCIES_VAR missing)
foreach(lib IN LISTS found missing)
  if(lib MATCHES "Qt6(Gui|Widgets)")
    message(FATAL_ERROR "${PROGRAM} loads ${lib}")
  endif()
endforeach()
list(FILTER found INCLUDE REGEX "Qt6Core")
if(NOT found)
  message(FATAL_ERROR "${PROGRAM}: its libraries could not be read")
endif()
