# cmake/cpack_normalize_zip.cmake -- run by cpack after it has made its packages: each zip's
# entries in name order, with the date of SOURCE_DATE_EPOCH (cmake/cpack_date.cmake), plain
# modes and no user or group ids, by Debian's strip-nondeterminism.
#
# CPack writes a zip's entries in the order the file system lists the staged folder, which
# differs from one file system to another, and with the packer's user and group ids.
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  find_program(STRIP_NONDETERMINISM strip-nondeterminism)
  if(NOT STRIP_NONDETERMINISM)
    message(FATAL_ERROR "strip-nondeterminism is needed to pack ${package} (scripts/install-deps.sh installs it)")
  endif()
  set(date)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(date --timestamp $ENV{SOURCE_DATE_EPOCH})
  endif()
  execute_process(COMMAND ${STRIP_NONDETERMINISM} --type zip ${date} ${package} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip-nondeterminism could not normalise ${package}")
  endif()
endforeach()
