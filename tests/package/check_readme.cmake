# Checks that the README's install tables name what ships: the host folder's
# table ("| file |") exactly the Windows archive's files, the Linux table
# ("| path |") exactly simhost's files and the host folder around the rest.
#   -DREADME=<README.md> -DEXPECTED=<contents.txt> -DPLUGINS=<plugins.txt>
#   -DSIMHOST_FILES=<simhost_contents.txt>
include(${CMAKE_CURRENT_LIST_DIR}/lists.cmake)

file(READ ${README} text)
set(heading "\n## Installing it\n")
string(FIND "${text}" "${heading}" start)
if(start LESS 0)
  message(FATAL_ERROR "${README} has no section \"Installing it\"")
endif()
string(LENGTH "${heading}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${text}" ${start} -1 section)
string(FIND "${section}" "\n## " end)
string(SUBSTRING "${section}" 0 ${end} section)

# The names in backquotes in the first column of each row, by the table's
# first heading.
string(REPLACE ";" "," section "${section}")
string(REPLACE "\n" ";" lines "${section}")
set(table "")
set(file_names "")
set(path_names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\| ([a-z]+) \\|")
    set(table ${CMAKE_MATCH_1})
  elseif(line MATCHES "^\\| (`[^|]*)\\|" AND table)
    string(REGEX MATCHALL "`[^`]+`" names "${CMAKE_MATCH_1}")
    string(REPLACE "`" "" names "${names}")
    list(APPEND ${table}_names ${names})
  elseif(NOT line MATCHES "^\\|")
    set(table "")
  endif()
endforeach()

set(PLUGIN_SUFFIX .dll)
set(expected "")
read_list(${EXPECTED} "")
read_list(${PLUGINS} "")
compare_lists("the README's host folder table" "${expected}" "${file_names}")
set(PLUGIN_SUFFIX .so)
set(expected share/gliding-addon/addon/)
read_list(${PLUGINS} "lib/gliding-addon/")
read_list(${SIMHOST_FILES} "")
# A folder the table names stands for every file the list ships inside it.
foreach(name IN LISTS path_names)
  if(name MATCHES "/$")
    list(FILTER expected EXCLUDE REGEX "^${name}.")
    list(APPEND expected ${name})
  endif()
endforeach()
list(REMOVE_DUPLICATES expected)
compare_lists("the README's Linux table" "${expected}" "${path_names}")
message(STATUS "the README's install tables name what ships")
