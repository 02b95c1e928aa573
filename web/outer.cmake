# The web page and the driver for Node.js, built by Emscripten in web/ under this build directory, and
# their tests: the WebAssembly driver against the native one, and the page in headless Chromium and
# headless Firefox.
# Included from the top-level CMakeLists.txt of a native build.
option(QUENDRAX_WEB "Build the web page with Emscripten and test it (needs emscripten; its tests chromium and firefox-esr)" ${QUENDRAX_TESTS})

set(QUENDRAX_WEB_DIR ${CMAKE_BINARY_DIR}/web)
if(QUENDRAX_WEB)
  find_program(QUENDRAX_EMCMAKE emcmake)
  find_program(QUENDRAX_NODE NAMES node nodejs)
  if(NOT QUENDRAX_EMCMAKE OR NOT QUENDRAX_NODE)
    message(FATAL_ERROR "The web build needs emcmake and node (Debian: apt-get install emscripten), or "
                        "switch it off with -DQUENDRAX_WEB=OFF")
  endif()
  # Configured on every build (cheap once done), then built by its own generator, which knows what is
  # out of date. Release: the page is what players download.
  add_custom_target(web ALL
    COMMAND ${QUENDRAX_EMCMAKE} ${CMAKE_COMMAND}
            -S ${CMAKE_SOURCE_DIR} -B ${QUENDRAX_WEB_DIR} -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
            -DQUENDRAX_WERROR=${QUENDRAX_WERROR} > ${QUENDRAX_WEB_DIR}-configure.log
    COMMAND ${CMAKE_COMMAND} --build ${QUENDRAX_WEB_DIR}
    COMMENT "Building the web page and the Node.js driver with Emscripten"
    VERBATIM)
endif()

if(NOT QUENDRAX_TESTS)
  return()
endif()
# The page's key map is plain C++: its unit test runs natively, web build or not.
find_package(GTest REQUIRED)
include(GoogleTest)
add_executable(quendrax_web_keymap_tests ${CMAKE_SOURCE_DIR}/tests/web_keymap_test.cpp
  ${CMAKE_SOURCE_DIR}/src/console/web/web_keymap.cpp)
target_link_libraries(quendrax_web_keymap_tests PRIVATE quendrax_core quendrax_headless_console quendrax_headless_clock
  GTest::gtest_main)
gtest_discover_tests(quendrax_web_keymap_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS fast-unit)

set(QUENDRAX_WEB_TESTS web_agreement web_recording_large web_scorefile web_page_chromium web_page_firefox web_replay
  web_controls)
if(NOT QUENDRAX_WEB)
  foreach(name ${QUENDRAX_WEB_TESTS})
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "web build switched off (QUENDRAX_WEB=OFF)")
    set_tests_properties(${name} PROPERTIES LABELS web SKIP_REGULAR_EXPRESSION "web build switched off")
  endforeach()
  return()
endif()

find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME web_agreement
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/agreement.py $<TARGET_FILE:quendrax-sim>
          ${QUENDRAX_NODE} ${QUENDRAX_WEB_DIR}/quendrax-sim.js 300)
set_tests_properties(web_agreement PROPERTIES TIMEOUT 300 LABELS web)
# Recordings as large as the format allows, and past its limit, through the driver for Node.js.
add_test(NAME web_recording_large
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/replay/test_large.py ${QUENDRAX_NODE}
          ${QUENDRAX_WEB_DIR}/quendrax-sim.js)
set_tests_properties(web_recording_large PROPERTIES TIMEOUT 300 LABELS web)

# The score file's table of cases on the page's body, under Node.js.
add_test(NAME web_scorefile COMMAND ${QUENDRAX_NODE} ${QUENDRAX_WEB_DIR}/quendrax-scorefile-check.js)
set_tests_properties(web_scorefile PROPERTIES TIMEOUT 60 LABELS web)

find_program(QUENDRAX_CHROMIUM NAMES chromium chromium-browser)
find_program(QUENDRAX_CHROMEDRIVER chromedriver PATHS /usr/lib/chromium)
find_program(QUENDRAX_FIREFOX NAMES firefox-esr firefox)
# The page is played in real time: each browser's test runs alone, away from the load of the parallel
# tests. A browser that is not installed or cannot start here skips its test with the reason.
foreach(browser chromium firefox)
  add_test(NAME web_page_${browser} COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/test_page.py ${browser})
  set_tests_properties(web_page_${browser} PROPERTIES TIMEOUT 240 LABELS web RUN_SERIAL TRUE
    SKIP_REGULAR_EXPRESSION "browser test skipped"
    ENVIRONMENT "QUENDRAX_PAGE=${QUENDRAX_WEB_DIR}/page;QUENDRAX_SIM=$<TARGET_FILE:quendrax-sim>;QUENDRAX_CHROMIUM=${QUENDRAX_CHROMIUM};QUENDRAX_CHROMEDRIVER=${QUENDRAX_CHROMEDRIVER};QUENDRAX_FIREFOX=${QUENDRAX_FIREFOX}")
endforeach()
# In Chromium: recordings in the page (a terminal recording's link, a game saved, linked and opened
# again, bad links), and the page's controls and hosting (touch, keyboard, taps, the replay's pad, the
# strict policy, a first visit's downloads).
foreach(name replay controls)
  add_test(NAME web_${name} COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/web/test_${name}.py)
  set_tests_properties(web_${name} PROPERTIES TIMEOUT 240 LABELS web RUN_SERIAL TRUE
    SKIP_REGULAR_EXPRESSION "browser test skipped"
    ENVIRONMENT "QUENDRAX_PAGE=${QUENDRAX_WEB_DIR}/page;QUENDRAX_SIM=$<TARGET_FILE:quendrax-sim>;QUENDRAX_CHROMIUM=${QUENDRAX_CHROMIUM};QUENDRAX_CHROMEDRIVER=${QUENDRAX_CHROMEDRIVER}")
endforeach()
