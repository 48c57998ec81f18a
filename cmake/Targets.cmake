# Helpers that every subsystem folder uses to declare its library, programs
# and tests the same way.
include(GoogleTest)

add_library(tolmark_options INTERFACE)
target_include_directories(tolmark_options INTERFACE
  ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_compile_options(tolmark_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-missing-field-initializers>)
if(WIN32)
  target_compile_definitions(tolmark_options INTERFACE
    NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
  target_link_options(tolmark_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(TOLMARK_SANITIZE)
  target_compile_options(tolmark_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tolmark_options INTERFACE -fsanitize=address,undefined)
endif()

# Sources of a folder for this platform: foo_win.cpp only on Windows,
# foo_posix.cpp only elsewhere, everything else on both.
function(tolmark_platform_sources out dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(WIN32)
    list(FILTER srcs EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# tolmark_add_library(name DIRS dir... LIBS lib...)
function(tolmark_add_library name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  set(all "")
  foreach(d IN LISTS A_DIRS)
    tolmark_platform_sources(s ${d})
    list(APPEND all ${s})
  endforeach()
  if(all)
    add_library(${name} STATIC ${all})
    target_link_libraries(${name} PUBLIC tolmark_options ${A_LIBS})
  else()  # a subsystem whose sources are still to come
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tolmark_options ${A_LIBS})
  endif()
endfunction()

# tolmark_add_program(name SOURCES src... LIBS lib... [GUI])
function(tolmark_add_program name)
  cmake_parse_arguments(A "GUI" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE tolmark_options ${A_LIBS})
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  if(WIN32 AND A_GUI)
    target_link_options(${name} PRIVATE -mwindows)
  endif()
endfunction()

# The kinds of test, as ctest labels: `unit` needs nothing but the test
# program, `server` a real server (nginx, the fault server, tolmark-versiond)
# started by a fixture or by the test, `wine` runs a Windows program. Every
# test of the Windows build runs under Wine, so there each one is `wine`.
set(TOLMARK_TEST_KINDS unit server wine)

# tolmark_test_kind(out kind): the label a test of that kind carries here.
function(tolmark_test_kind out kind)
  if(NOT kind IN_LIST TOLMARK_TEST_KINDS)
    message(FATAL_ERROR "test kind '${kind}' is not one of ${TOLMARK_TEST_KINDS}")
  endif()
  if(WIN32)
    set(kind wine)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# tolmark_label_tests(kind test...): adds the kind's label to tests made
# with add_test, beside any label they have (such as `large`).
function(tolmark_label_tests kind)
  tolmark_test_kind(label ${kind})
  set_property(TEST ${ARGN} APPEND PROPERTY LABELS ${label})
endfunction()

# tolmark_add_gtest(name KIND unit|server|wine SOURCES src... LIBS lib...
#                   [PROPERTIES prop value...])
# Tests are listed when CTest runs (under Wine for the Windows build), not at
# build time, so building never needs a display or a Wine server. KIND
# labels every test of the program.
function(tolmark_add_gtest name)
  cmake_parse_arguments(A "" "KIND" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT A_KIND)
    message(FATAL_ERROR "tolmark_add_gtest(${name}) needs KIND unit, server or wine")
  endif()
  tolmark_test_kind(label ${A_KIND})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE tolmark_options tolmark::gtest ${A_LIBS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} ${A_PROPERTIES})
endfunction()
