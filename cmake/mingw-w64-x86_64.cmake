# Cross-compiling run.exe and its tests for 64-bit Windows with mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# minizip, LZO and GoogleTest for mingw are built by scripts/bootstrap into
# the per-user cache (the same rule as scripts/env.sh), so that
# "cmake --preset windows" finds them without any environment of its own.
# TOLMARK_MINGW_DEPS, when set, names another folder.
if(DEFINED ENV{TOLMARK_MINGW_DEPS} AND NOT "$ENV{TOLMARK_MINGW_DEPS}" STREQUAL "")
  set(tolmark_mingw_deps "$ENV{TOLMARK_MINGW_DEPS}")
elseif(DEFINED ENV{TOLMARK_CACHE} AND NOT "$ENV{TOLMARK_CACHE}" STREQUAL "")
  set(tolmark_mingw_deps "$ENV{TOLMARK_CACHE}/mingw-deps")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(tolmark_mingw_deps "$ENV{XDG_CACHE_HOME}/tolmark/mingw-deps")
else()
  set(tolmark_mingw_deps "$ENV{HOME}/.cache/tolmark/mingw-deps")
endif()
if(NOT IS_DIRECTORY "${tolmark_mingw_deps}")
  message(WARNING "No cross-built libraries in ${tolmark_mingw_deps}: run scripts/bootstrap first "
                  "(or set TOLMARK_MINGW_DEPS to the folder that holds them).")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${tolmark_mingw_deps})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
