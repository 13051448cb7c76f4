# tests/package/check_maintainer.cmake -- who signs the package, for each way of saying it:
# -DNUBIRATEO_MAINTAINER, DEBFULLNAME and DEBEMAIL, or none; and a line break refused.
#
# cmake -DSOURCE_DIR=... -P check_maintainer.cmake
# Run with -DONE_GIVEN=... -DONE_NAME=... -DONE_EMAIL=... it prints one answer (or fails as the
# configure would); the table below runs each case that way, in a clean environment.
include(${SOURCE_DIR}/cmake/maintainer.cmake)

if(DEFINED ONE_GIVEN)
  set(ENV{DEBFULLNAME} "${ONE_NAME}")
  set(ENV{DEBEMAIL} "${ONE_EMAIL}")
  nubirateo_maintainer(answer "${ONE_GIVEN}")
  message(STATUS "MAINTAINER=${answer}")
  return()
endif()

set(neutral "${NUBIRATEO_DEFAULT_MAINTAINER_NAME} <${NUBIRATEO_DEFAULT_MAINTAINER_ADDRESS}>")
if(NUBIRATEO_DEFAULT_MAINTAINER_ADDRESS MATCHES "\\.(example|invalid|test)$")
  message(FATAL_ERROR "the default address ${NUBIRATEO_DEFAULT_MAINTAINER_ADDRESS} is on a made-up host")
endif()

# given | DEBFULLNAME | DEBEMAIL | expected ("FAIL": the configure stops)
set(cases
  "||| ${neutral}"
  "A B <a@b.org>||| A B <a@b.org>"
  "A B <a@b.org>|Kim Lee|kim@example.org| A B <a@b.org>"
  "|Kim Lee|kim@lee.org| Kim Lee <kim@lee.org>"
  "||kim@lee.org| ${NUBIRATEO_DEFAULT_MAINTAINER_NAME} <kim@lee.org>"
  "|Kim Lee|| Kim Lee <${NUBIRATEO_DEFAULT_MAINTAINER_ADDRESS}>"
  "|Someone Else|Kim Lee <kim@lee.org>| Kim Lee <kim@lee.org>"
  "|Kim\nDepends: evil|kim@lee.org| FAIL"
  "||kim@lee.org\nEssential: yes| FAIL"
  "A B <a@b.org>\nEssential: yes||| FAIL"
  "|Kim <Lee>|kim@lee.org| FAIL"
  "||kim lee@lee.org| FAIL")

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "\\n" "\n" case "${case}")
  string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|([^|]*)\\| (.*)$" ignored "${case}")
  set(given "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(email "${CMAKE_MATCH_3}")
  set(expected "${CMAKE_MATCH_4}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DEBFULLNAME --unset=DEBEMAIL
                          ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} "-DONE_GIVEN=${given}"
                          "-DONE_NAME=${name}" "-DONE_EMAIL=${email}" -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "FAIL")
    if(rc EQUAL 0)
      message(SEND_ERROR "given '${given}', DEBFULLNAME '${name}', DEBEMAIL '${email}': accepted as ${out}, expected a refusal")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT rc EQUAL 0 OR NOT out MATCHES "MAINTAINER=([^\n]*)\n" OR NOT CMAKE_MATCH_1 STREQUAL expected)
    message(SEND_ERROR "given '${given}', DEBFULLNAME '${name}', DEBEMAIL '${email}': got '${out}${err}', expected '${expected}'")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "the maintainer is chosen wrongly in ${failures} case(s)")
endif()
message(STATUS "the maintainer is chosen as expected in every case")
