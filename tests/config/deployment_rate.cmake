# The build's reading of [patch] download_limit: each text with the bytes a
# second it must give, "" where the build must refuse it. The accepted ones
# are what the launcher's own reader gives for the same text.
#   cmake -DSOURCE=<source dir> -P deployment_rate.cmake
cmake_policy(SET CMP0007 NEW)  # the empty text is a case of its own
include(${SOURCE}/cmake/RateText.cmake)

set(cases
  "|0" "0|0" "none|0" "NONE|0" " None |0"
  "1024|1024" "1K|1024" "1k|1024" "500K|512000" "2M|2097152" "2m|2097152"
  "1.5M|1572864" "1.05M|1101004" "2.5K|2560" ".5M|524288" "5.K|5120" "010K|10240" "1 M|1048576"
  "1023|" "0.9K|" "0K|" "00|" "K|" ".|" ".K|" "-1K|" "1G|" "1KB|" "abc|" "1,5M|" "1e5|"
  "2M2|" "1.2345678M|" "9999999999999M|")
set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 text)
  list(LENGTH parts n)
  set(expected "")
  if(n GREATER 1)
    list(GET parts 1 expected)
  endif()
  if(n GREATER 2)  # a suffix kept apart from the number in the table ("5.K|5120")
    list(GET parts 2 suffix)
    string(APPEND text "${suffix}")
  endif()
  tolmark_rate_bytes("${text}" got)
  if(NOT "${got}" STREQUAL "${expected}")
    list(APPEND failures "'${text}' gave '${got}', expected '${expected}'")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "download_limit readings:\n  ${failures}")
endif()
