# What the checkout says about the sources: the commit they were checked out
# at and its time. Both are empty when git is missing or the sources are no
# checkout of their own (a source tarball, or one unpacked inside another
# checkout). A commit or checkout runs the configuration again, so neither
# goes stale; a build that only edits files still names the commit it
# started from.

# Runs git in the sources with the arguments after `out`; `out` is empty
# unless they are a checkout of their own and git succeeds.
function(gliding_git_of_own_checkout out)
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
  execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed)
    set(${out} "${said}" PARENT_SCOPE)
  endif()
endfunction()

# The commit, as `git describe --always --dirty` gives it.
function(gliding_source_commit out)
  gliding_git_of_own_checkout(commit describe --always --dirty)
  set(${out} "${commit}" PARENT_SCOPE)
endfunction()

# The commit's time, in seconds since 1970 (UTC).
function(gliding_source_commit_time out)
  gliding_git_of_own_checkout(seconds log -1 --format=%ct)
  set(${out} "${seconds}" PARENT_SCOPE)
endfunction()
