# cmake/metainfo.cmake -- the AppStream metadata, share/metainfo/<id>.metainfo.xml: the game's
# names, summary and description in English and Japanese, the README's screenshots, its content
# rating, the desktop entry it is launched by and the release, this version on the date of the
# changelog's entry (cmake/debian/changelog.in), so the file is the same whenever it is built.
set(NUBIRATEO_HOMEPAGE "https://nubirateo.github.io/" CACHE STRING
    "The game's home page, where the web build and the README's screenshots (docs/screenshots/, as screenshots/) are published")
set(NUBIRATEO_SCREENSHOT_URL "${NUBIRATEO_HOMEPAGE}screenshots/")

# The changelog's signature line ends with the date in RFC 5322 form ("Sun, 20 Dec 2026 08:00:00
# +0000"); AppStream wants it as YYYY-MM-DD.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in signature REGEX "^ -- .*  ")
list(GET signature 0 signature)
if(NOT signature MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "cmake/debian/changelog.in: no date in its signature line '${signature}'")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "cmake/debian/changelog.in: no month '${CMAKE_MATCH_2}' in its signature line '${signature}'")
endif()
math(EXPR month "${month} + 1")
foreach(part month day)
  string(LENGTH "${${part}}" length)
  if(length EQUAL 1)
    set(${part} "0${${part}}")
  endif()
endforeach()
set(NUBIRATEO_RELEASE_DATE "${year}-${month}-${day}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in metainfo/${NUBIRATEO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/metainfo/${NUBIRATEO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
