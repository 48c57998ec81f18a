# A download speed limit as deploy/deployment.ini writes it, read the way
# the launcher reads the player's: bytes a second, with an optional K (1024)
# or M (1024 * 1024) suffix ("500K", "2M", "2.5M"); "", "0" and "none" are
# no limit. The build refuses what the launcher would refuse, so a typing
# error in the deployment never ships as a silently ignored limit.
#   tolmark_rate_bytes(TEXT OUT)  OUT: the bytes a second (0 for none), or
#                                 "" when TEXT is not a limit
function(tolmark_rate_bytes text out)
  string(REGEX REPLACE "[ \t]" "" t "${text}")
  string(TOLOWER "${t}" lower)
  if(t STREQUAL "" OR t STREQUAL "0" OR lower STREQUAL "none")
    set(${out} 0 PARENT_SCOPE)
    return()
  endif()
  # A number needs a digit; at most 12 whole digits and 6 decimals keep the
  # sums inside 64 bits. (The match below must come last: it sets CMAKE_MATCH_n.)
  if(NOT t MATCHES "[0-9]" OR
     NOT t MATCHES "^([0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?)(\\.([0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?))?([KkMm]?)$")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(whole "${CMAKE_MATCH_1}")
  set(fraction "${CMAKE_MATCH_3}")
  string(TOUPPER "${CMAKE_MATCH_4}" suffix)
  set(unit 1)
  if(suffix STREQUAL "K")
    set(unit 1024)
  elseif(suffix STREQUAL "M")
    set(unit 1048576)
  endif()
  if(whole STREQUAL "")
    set(whole 0)
  endif()
  math(EXPR bytes "${whole} * ${unit}")
  if(NOT fraction STREQUAL "")
    string(LENGTH "${fraction}" digits)
    set(scale 1)
    foreach(i RANGE 1 ${digits})
      math(EXPR scale "${scale} * 10")
    endforeach()
    math(EXPR bytes "${bytes} + ${fraction} * ${unit} / ${scale}")
  endif()
  # The launcher's bounds: below 1K no link is that slow, and above 10^15
  # bytes a second is no limit anyone means.
  if(bytes LESS 1024 OR bytes GREATER 1000000000000000)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()
