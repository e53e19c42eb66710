# Run by CPack on the staged files, before the .deb is made, as Debian's dh_strip would: programs
# lose their symbols, modules what no caller needs, and both the .comment and .note sections, which
# carry nothing but the compiler's and linker's versions.
file(GLOB_RECURSE _staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(_file IN LISTS _staged)
  if(IS_SYMLINK "${_file}")
    continue()
  endif()
  file(READ "${_file}" _magic LIMIT 4 HEX)
  if(NOT _magic STREQUAL "7f454c46")
    continue()
  endif()
  set(_how --strip-all)
  if(_file MATCHES "\\.so(\\.[0-9.]+)?$")
    set(_how --strip-unneeded)
  endif()
  execute_process(
    COMMAND "${CPACK_KT70_STRIP}" ${_how} --remove-section=.comment --remove-section=.note "${_file}"
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "strip failed on ${_file}")
  endif()
endforeach()
