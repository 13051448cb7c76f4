# cmake/cpack_date.cmake -- included by cpack for each generator: the package's date is
# SOURCE_DATE_EPOCH, taken from the source's last commit when the caller gives none, and its
# times are written in UTC (a zip stores local times).
#
# Without git or outside a clone the date stays unset and the packages carry the time they were
# packed, as CPack does by default.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  find_program(NUBIRATEO_GIT git)
  if(NUBIRATEO_GIT)
    execute_process(COMMAND ${NUBIRATEO_GIT} -C ${CPACK_NUBIRATEO_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not '$ENV{SOURCE_DATE_EPOCH}'")
endif()
set(ENV{TZ} UTC)
