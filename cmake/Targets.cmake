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

# tolmark_add_gtest(name SOURCES src... LIBS lib... [PROPERTIES prop value...])
# Tests are listed when CTest runs (under Wine for the Windows build), not at
# build time, so building never needs a display or a Wine server.
function(tolmark_add_gtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE tolmark_options tolmark::gtest ${A_LIBS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${A_PROPERTIES})
endfunction()
