# tests/web.cmake -- the game as a web page: built, played in headless chromium to its end, its
# screens compared with the Linux build's, the page's layout and errors, its texts decoded.
# The page is built by scripts/build-web.sh into build-web/ of the source tree.
set(WEB_PAGE ${CMAKE_SOURCE_DIR}/build-web)
set(WEB_ARTIFACTS ${CMAKE_BINARY_DIR}/tests/artifacts/web)

add_test(NAME web_page_build COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-web.sh)
set_tests_properties(web_page_build PROPERTIES LABELS web TIMEOUT 1200 FIXTURES_SETUP web_page)

# Alone, as the Linux playthrough: the game counts frames, a busy neighbour would cost it ticks.
add_test(NAME web_playthrough
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/playthrough.py ${WEB_PAGE} ${WEB_ARTIFACTS})
set_tests_properties(web_playthrough PROPERTIES LABELS web TIMEOUT 240 RUN_SERIAL TRUE
                     FIXTURES_REQUIRED web_page FIXTURES_SETUP web_screens)

add_test(NAME web_escape
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/playthrough.py ${WEB_PAGE}
                 ${CMAKE_BINARY_DIR}/tests/web-escape escape)
set_tests_properties(web_escape PROPERTIES LABELS web TIMEOUT 120 FIXTURES_REQUIRED web_page)

add_test(NAME web_screens_match_linux
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/compare_screens.py
                 ${CMAKE_BINARY_DIR}/tests/artifacts/linux ${WEB_ARTIFACTS} ${WEB_ARTIFACTS})
set_tests_properties(web_screens_match_linux PROPERTIES LABELS web TIMEOUT 120
                     FIXTURES_REQUIRED "linux_screens;web_screens")

add_test(NAME web_page_checks
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/page_checks.py ${WEB_PAGE}
                 ${CMAKE_BINARY_DIR}/tests/artifacts/linux ${CMAKE_BINARY_DIR}/tests/web-page-checks)
set_tests_properties(web_page_checks PROPERTIES LABELS web TIMEOUT 300
                     FIXTURES_REQUIRED "web_page;linux_screens")

# The game's texts: stored and decoded on the web exactly as here.
file(GLOB GAME_SOURCES_FOR_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web/game_literals.inc
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/game_literals.py
          ${CMAKE_CURRENT_BINARY_DIR}/web/game_literals.inc ${GAME_SOURCES_FOR_TEXTS}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/game_literals.py ${GAME_SOURCES_FOR_TEXTS})
add_executable(texts_probe ${CMAKE_CURRENT_SOURCE_DIR}/web/texts_probe.cpp
                           ${CMAKE_CURRENT_BINARY_DIR}/web/game_literals.inc)
target_include_directories(texts_probe PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/web)
target_link_libraries(texts_probe PRIVATE platform_core)
add_test(NAME web_texts_match_linux
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/web/texts_match.sh $<TARGET_FILE:texts_probe>
                 ${WEB_PAGE}/obj/texts_probe.js)
set_tests_properties(web_texts_match_linux PROPERTIES LABELS web TIMEOUT 60 FIXTURES_REQUIRED web_page)

# The comparison itself: given the Linux screens with one fault each, it names what differs.
add_test(NAME web_compare_screens_catches_differences
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/web/compare_screens_test.sh
                 ${CMAKE_BINARY_DIR}/tests/artifacts/linux ${CMAKE_BINARY_DIR}/tests/web-compare-test)
set_tests_properties(web_compare_screens_catches_differences PROPERTIES LABELS web TIMEOUT 120
                     FIXTURES_REQUIRED linux_screens)
