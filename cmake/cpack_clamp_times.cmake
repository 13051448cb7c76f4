# cmake/cpack_clamp_times.cmake -- run by cpack after it has staged the files and before it packs
# them: no staged file, folder or link is newer than SOURCE_DATE_EPOCH (cmake/cpack_date.cmake),
# so a package holds the same times whenever the tree was checked out and built.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  return()
endif()
set(date "@$ENV{SOURCE_DATE_EPOCH}")
execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -newermt ${date}
                        -exec touch --no-dereference --date=${date} {} +
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not set the staged files' times to ${date}")
endif()
