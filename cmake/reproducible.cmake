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

# No folder of this machine in what the compiler writes: __FILE__ and the
# debug information (its compile folder included) name the sources relative
# to their top and the build's own files relative to the build folder, as
# "./..." (the later map wins where the build folder lies inside the
# sources). The debug information reaches the shipped files through the
# build ID and the DLLs' debug links. A debugger finds the sources when
# started from their top.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
# A PE image's header holds a link time unless told not to.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
