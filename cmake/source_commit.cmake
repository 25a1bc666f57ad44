# The commit the sources were checked out at, as `git describe --always
# --dirty` gives it; empty when git is missing or the sources are no checkout
# of their own (a source tarball, or one unpacked inside another checkout).
# A commit or checkout runs the configuration again, so it never goes stale;
# a build that only edits files still names the commit it started from.
function(gliding_source_commit out)
  set(${out} "" PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT GIT_FOUND)
    return()
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --show-toplevel --git-path logs/HEAD
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE failed OUTPUT_VARIABLE found ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    return()
  endif()
  string(REPLACE "\n" ";" found "${found}")
  list(GET found 0 top)
  list(GET found 1 log)
  file(REAL_PATH ${top} top)
  file(REAL_PATH ${PROJECT_SOURCE_DIR} sources)
  if(NOT top STREQUAL sources)
    return()
  endif()
  if(EXISTS ${log})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${log})
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE failed OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed)
    set(${out} "${commit}" PARENT_SCOPE)
  endif()
endfunction()
