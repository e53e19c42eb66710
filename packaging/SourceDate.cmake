# Read by cpack: a package made without SOURCE_DATE_EPOCH (a plain `--target package`) takes the time
# of the commit it is built from for every date it carries, so two builds of a commit are alike.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_KT70_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE _commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
  if(_rc EQUAL 0 AND _commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${_commit_time}")
  endif()
endif()
