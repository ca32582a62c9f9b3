# GoogleTest: Debian's packaged build natively, built from /usr/src/googletest when cross-compiling
# and for another C++ library than the one Debian's build links (libc++: PAGEWISP_GTEST_FROM_SOURCE).
option(PAGEWISP_GTEST_FROM_SOURCE "Build GoogleTest from /usr/src/googletest with this build's flags" OFF)
if(CMAKE_CROSSCOMPILING OR PAGEWISP_GTEST_FROM_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Windows tests run under Wine (scripts/wine-run, the windows preset's emulator), all in one prefix
# inside the build folder, with the Chinese locale so that the process code page is 936. They share
# the fixture pagewisp_wine, whose cleanup test ends the Wine servers of the build folder's prefixes,
# and the Xvfbs started for them, once the last of them has run.
set(PAGEWISP_UNDER_WINE OFF)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine-run")
  set(PAGEWISP_UNDER_WINE ON)
  add_test(NAME wine.stop COMMAND "${PROJECT_SOURCE_DIR}/scripts/wine-stop" "${CMAKE_BINARY_DIR}")
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP pagewisp_wine LABELS wine)
endif()

# The properties every test needs, as a flat list for set_tests_properties or gtest_discover_tests.
# gtest_discover_tests flattens list values, so every property here has exactly one value.
function(_pagewisp_test_properties out_var)
  set(props ENVIRONMENT "PAGEWISP_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  if(PAGEWISP_UNDER_WINE)
    list(APPEND props ENVIRONMENT_MODIFICATION "LC_ALL=set:zh_CN.UTF-8"
                      FIXTURES_REQUIRED pagewisp_wine LABELS wine)
  endif()
  set(${out_var} ${props} PARENT_SCOPE)
endfunction()

# pagewisp_add_gtest(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [PROPERTIES prop value ...])
# Registers every test of the executable with CTest. Discovery happens when the tests run,
# so building never needs to execute a test program (which matters when it needs an emulator).
function(pagewisp_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  pagewisp_warnings(${name})
  _pagewisp_test_properties(props)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ${props} ${ARG_PROPERTIES})
endfunction()

# pagewisp_add_wine_gui_test(name SOURCES a.cpp LIBS lib1 [PROPERTIES prop value ...])
# A GoogleTest program that opens windows. Under Wine it gets the prefix's display (an Xvfb when
# no DISPLAY is set), the label wine-gui (in place of wine), and the lock pagewisp_display, so that
# no two such programs run at once: without a window manager they would take each other's focus.
# A modal window that nobody closes must fail the test instead of holding the run for 25 minutes,
# hence the short timeout (PROPERTIES TIMEOUT n overrides it).
set(PAGEWISP_GUI_TEST_PROPERTIES RESOURCE_LOCK pagewisp_display LABELS wine-gui TIMEOUT 120)
function(pagewisp_add_wine_gui_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  pagewisp_add_gtest(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS}
    PROPERTIES ${PAGEWISP_GUI_TEST_PROPERTIES} ${ARG_PROPERTIES})
endfunction()

# pagewisp_wine_tests([GUI] test...)
# For tests registered with add_test (a Windows program given as COMMAND runs under Wine by
# itself; a script can run `source scripts/wine-env` to use the same prefix and display): the
# environment, fixture and labels of the other Windows tests, and with GUI those of window tests.
function(pagewisp_wine_tests)
  cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
  _pagewisp_test_properties(props)
  if(ARG_GUI)
    list(APPEND props ${PAGEWISP_GUI_TEST_PROPERTIES})
  endif()
  set_tests_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES ${props})
endfunction()

# pagewisp_check_imports(test_name target...)
# A test that fails when a Windows executable imports a DLL that Windows itself does not ship,
# e.g. the C++ runtime, winpthreads or zlib1 of the build machine.
function(pagewisp_check_imports test_name)
  set(files "")
  foreach(target ${ARGN})
    list(APPEND files "$<TARGET_FILE:${target}>")
  endforeach()
  string(REPLACE ";" "|" files "${files}")
  add_test(NAME ${test_name}
    COMMAND ${CMAKE_COMMAND} "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DFILES=${files}"
            -P "${PROJECT_SOURCE_DIR}/cmake/PagewispCheckImports.cmake")
endfunction()
