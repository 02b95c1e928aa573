# The Windows programs (quendrax.exe, quendrax-sim.exe and the console probe), cross-built by MinGW-w64
# in windows/ under this build directory, and their tests under Wine. Included from the top-level
# CMakeLists.txt of a native build.
option(QUENDRAX_WINDOWS "Cross-build the Windows programs with MinGW-w64 and test them under Wine" ${QUENDRAX_TESTS})

set(QUENDRAX_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(QUENDRAX_WINDOWS_TESTS windows_agreement windows_recording_large windows_record_targets windows_scorefile
  windows_console_table windows_game windows_names windows_held windows_package)
set(QUENDRAX_WINDOWS_SKIP)
if(NOT QUENDRAX_WINDOWS)
  set(QUENDRAX_WINDOWS_SKIP "Windows build switched off (QUENDRAX_WINDOWS=OFF)")
else()
  find_program(QUENDRAX_MINGW_CXX x86_64-w64-mingw32-g++)
  find_program(QUENDRAX_WINE wine)
  mark_as_advanced(QUENDRAX_MINGW_CXX QUENDRAX_WINE)
  if(NOT QUENDRAX_MINGW_CXX)
    set(QUENDRAX_WINDOWS_SKIP "no MinGW-w64 compiler (tools/deps.sh windows installs g++-mingw-w64-x86-64)")
  else()
    # Configured on every build (cheap once done), then built by its own generator.
    add_custom_target(windows ALL
      COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${QUENDRAX_WINDOWS_DIR} -G ${CMAKE_GENERATOR}
              -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
              -DQUENDRAX_WERROR=${QUENDRAX_WERROR} > ${QUENDRAX_WINDOWS_DIR}-configure.log
      COMMAND ${CMAKE_COMMAND} --build ${QUENDRAX_WINDOWS_DIR}
      COMMENT "Cross-building the Windows programs with MinGW-w64"
      VERBATIM)
    if(NOT QUENDRAX_WINE)
      set(QUENDRAX_WINDOWS_SKIP "no Wine to run the Windows programs (tools/deps.sh windows installs wine)")
    endif()
  endif()
endif()

if(NOT QUENDRAX_TESTS)
  return()
endif()
if(QUENDRAX_WINDOWS_SKIP)
  foreach(name ${QUENDRAX_WINDOWS_TESTS})
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "Windows tests skipped: ${QUENDRAX_WINDOWS_SKIP}")
    set_tests_properties(${name} PROPERTIES LABELS windows SKIP_REGULAR_EXPRESSION "Windows tests skipped")
  endforeach()
  return()
endif()

find_package(Python3 COMPONENTS Interpreter REQUIRED)
# One Wine prefix of the tests' own for the whole run: made (wineboot) before the first test that
# needs it, its Wine server ended and the prefix removed after the last.
set(QUENDRAX_WINEPREFIX ${CMAKE_BINARY_DIR}/windows-prefix)
set(QUENDRAX_WINE_ENV "WINEPREFIX=${QUENDRAX_WINEPREFIX};WINEDEBUG=-all;HOME=${CMAKE_BINARY_DIR}")
add_test(NAME windows_prefix
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/prefix.py make ${QUENDRAX_WINEPREFIX})
add_test(NAME windows_prefix_removed
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/prefix.py remove ${QUENDRAX_WINEPREFIX})
set_tests_properties(windows_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 120 LABELS windows
  ENVIRONMENT "${QUENDRAX_WINE_ENV}")
set_tests_properties(windows_prefix_removed PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60 LABELS windows
  ENVIRONMENT "${QUENDRAX_WINE_ENV}")

# The headless driver under Wine prints byte for byte what the native one prints.
add_test(NAME windows_agreement
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/agreement.py $<TARGET_FILE:quendrax-sim>
          ${QUENDRAX_WINE} ${QUENDRAX_WINDOWS_DIR}/quendrax-sim.exe 300)
# Recordings as large as the format allows, and past its limit, through the driver for Windows.
add_test(NAME windows_recording_large
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/replay/test_large.py ${QUENDRAX_WINE}
          ${QUENDRAX_WINDOWS_DIR}/quendrax-sim.exe)
set_tests_properties(windows_recording_large PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 LABELS windows
  ENVIRONMENT "${QUENDRAX_WINE_ENV}")
# The score file's rules, in a directory of the test's own.
add_test(NAME windows_scorefile
  COMMAND ${QUENDRAX_WINE} ${QUENDRAX_WINDOWS_DIR}/quendrax-scorefile-check.exe ${CMAKE_CURRENT_BINARY_DIR}/windows-scorefile)
set_tests_properties(windows_scorefile PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 60 LABELS windows
  ENVIRONMENT "${QUENDRAX_WINE_ENV}")
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/windows-scorefile)
# The console's table of cases on the Windows console; Wine's console never sees its terminal resized.
add_test(NAME windows_console_table
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/console/run_table.py
          --no-resize "Wine's console in a terminal never sees the terminal resized"
          ${CMAKE_SOURCE_DIR}/tests/console/cases.txt ${QUENDRAX_WINDOWS_DIR}/quendrax-console-probe.exe ${QUENDRAX_WINE})
# The game under Wine in a tmux pane, as a player plays it.
add_test(NAME windows_game COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/test_game.py)
set_tests_properties(windows_agreement PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 LABELS windows
  ENVIRONMENT "${QUENDRAX_WINE_ENV}")
# What the game does with each kind of --record target, in a tmux pane.
add_test(NAME windows_record_targets COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/test_record_targets.py)
set_tests_properties(windows_record_targets PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 240
  LABELS "windows;tmux" RUN_SERIAL TRUE SKIP_REGULAR_EXPRESSION "skipped 'no quendrax.exe"
  ENVIRONMENT "${QUENDRAX_WINE_ENV};QUENDRAX_WINE=${QUENDRAX_WINE};QUENDRAX_WINDOWS_GAME=${QUENDRAX_WINDOWS_DIR}/quendrax.exe;QUENDRAX_SIM=$<TARGET_FILE:quendrax-sim>")
# The tmux tests run alone, as the native ones do.
set_tests_properties(windows_console_table windows_game PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 180
  LABELS "windows;tmux" RUN_SERIAL TRUE SKIP_REGULAR_EXPRESSION "skipped 'no quendrax.exe"
  ENVIRONMENT "${QUENDRAX_WINE_ENV};QUENDRAX_WINE=${QUENDRAX_WINE};QUENDRAX_WINDOWS_GAME=${QUENDRAX_WINDOWS_DIR}/quendrax.exe")
# File names outside ASCII and long paths through --replay, --record and the working folder.
add_test(NAME windows_names COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/test_names.py)
set_tests_properties(windows_names PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 LABELS "windows;tmux"
  RUN_SERIAL TRUE SKIP_REGULAR_EXPRESSION "skipped 'no quendrax.exe"
  ENVIRONMENT "${QUENDRAX_WINE_ENV};QUENDRAX_WINE=${QUENDRAX_WINE};QUENDRAX_WINDOWS_GAME=${QUENDRAX_WINDOWS_DIR}/quendrax.exe;QUENDRAX_WINDOWS_SIM=${QUENDRAX_WINDOWS_DIR}/quendrax-sim.exe")
# save.dat and the record file held open by another program, with each sharing it may allow.
add_test(NAME windows_held COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/test_held.py)
set_tests_properties(windows_held PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300 LABELS "windows;tmux"
  RUN_SERIAL TRUE SKIP_REGULAR_EXPRESSION "skipped 'no "
  ENVIRONMENT "${QUENDRAX_WINE_ENV};QUENDRAX_WINE=${QUENDRAX_WINE};QUENDRAX_WINDOWS_GAME=${QUENDRAX_WINDOWS_DIR}/quendrax.exe;QUENDRAX_FILE_HOLDER=${QUENDRAX_WINDOWS_DIR}/quendrax-file-holder.exe;QUENDRAX_SCOREFILE_CHECK=${QUENDRAX_WINDOWS_DIR}/quendrax-scorefile-check.exe")
# The players' zip, made by tools/build-windows.sh in a directory of its own, twice: the same bytes.
add_test(NAME windows_package
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/windows/test_package.py ${CMAKE_BINARY_DIR}/windows-package)
set_tests_properties(windows_package PROPERTIES TIMEOUT 600 LABELS windows SKIP_REGULAR_EXPRESSION "skipped '")
