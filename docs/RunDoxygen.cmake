# Runs Doxygen on DOXYFILE and fails when it warned (the warnings go to WARNINGS); with
# REPORT_ONLY the warnings are shown and the reference is kept all the same. An undocumented
# member of an installed header is a warning like any other.
#   cmake -DDOXYGEN=<doxygen> -DDOXYFILE=<Doxyfile> -DWARNINGS=<log> [-DREPORT_ONLY=ON] -P RunDoxygen.cmake
if(NOT DOXYGEN)
  message(FATAL_ERROR "doxygen is not installed (scripts/setup.sh installs it: apt-get install doxygen)")
endif()
get_filename_component(_out ${WARNINGS} DIRECTORY)
file(MAKE_DIRECTORY ${_out})
file(REMOVE ${WARNINGS})
execute_process(COMMAND ${DOXYGEN} ${DOXYFILE} RESULT_VARIABLE _rc OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "doxygen failed (${_rc})")
endif()
file(READ ${WARNINGS} _warnings)
if(NOT _warnings STREQUAL "")
  if(REPORT_ONLY)
    message(WARNING "Doxygen warned about the public headers:\n${_warnings}")
  else()
    message(FATAL_ERROR "Doxygen warned about the public headers:\n${_warnings}")
  endif()
endif()
