# Two builds of one commit give the same bytes, wherever their folders are.
#
# GLIDING_SOURCE_DATE_EPOCH is the time every dated output carries (the
# archives' file times, the manual page's date): SOURCE_DATE_EPOCH from the
# environment when set, else the commit's time when the sources are a
# checkout of their own, else the day of CHANGELOG.md's newest entry, so
# that a source tarball too builds the same bytes each time.
include(${CMAKE_CURRENT_LIST_DIR}/source_commit.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(GLIDING_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  gliding_source_commit_time(GLIDING_SOURCE_DATE_EPOCH)
endif()
if(NOT GLIDING_SOURCE_DATE_EPOCH)
  gliding_changelog_newest(${PROJECT_SOURCE_DIR}/CHANGELOG.md version day)
  string(REPLACE "-" ";" day "${day}")
  list(TRANSFORM day REPLACE "^0" "")
  gliding_days_from_civil(${day} days)
  math(EXPR GLIDING_SOURCE_DATE_EPOCH "${days} * 86400")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

# No folder of this machine in what the compiler writes (__FILE__, the debug
# information, whose bytes reach the shipped files through the build ID and
# the DLLs' debug links): a source is named "./..." from the sources' top,
# whether the compiler is given its absolute path or, through the compiler
# cache under CCACHE_BASEDIR, its path relative to the build folder, so that
# a build with the cache and one without give the same bytes wherever the
# build folder is. The build folder's own files (the unity batches, the
# version resources) have no folder before them; g++ takes the last map that
# fits, so the build folder's win where it lies inside the sources. A
# debugger finds the sources when started at their top.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Each folder by the path CMake was given and by its real one, which
  # differ where it was reached through a link (as CI reaches its clone):
  # the compiler names its compile folder by the real one.
  file(REAL_PATH ${PROJECT_SOURCE_DIR} real_sources)
  file(REAL_PATH ${PROJECT_BINARY_DIR} real_build)
  foreach(sources IN LISTS PROJECT_SOURCE_DIR real_sources)
    add_compile_options(-ffile-prefix-map=${sources}/=./)
  endforeach()
  file(RELATIVE_PATH sources_from_build ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  string(REGEX REPLACE "/$" "" sources_from_build "${sources_from_build}")
  if(sources_from_build)
    add_compile_options(-ffile-prefix-map=${sources_from_build}/=./)
  endif()
  # The compile folder, the build folder itself, is ".".
  foreach(build IN LISTS PROJECT_BINARY_DIR real_build)
    add_compile_options(-ffile-prefix-map=${build}=. -ffile-prefix-map=${build}/=)
  endforeach()
endif()
# A PE image's header holds a link time unless told not to (objcopy, which
# strips the DLLs, writes SOURCE_DATE_EPOCH there: see plugin.cmake).
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
