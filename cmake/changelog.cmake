# Reading CHANGELOG.md: one entry per release, newest first, each headed
# "## VERSION (YYYY-MM-DD)" and its changes a list of "- " items whose
# further lines are indented.

# The days from 1970-01-01 to the given day of the proleptic Gregorian
# calendar (a civil-from-days inversion, exact for every year after 0).
function(gliding_days_from_civil year month day out)
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR mp "(${month} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# The changelog's lines, empty ones kept, in `out`; a semicolon in them is
# the character in ${GLIDING_CHANGELOG_SEMICOLON}, which a list cannot split.
string(ASCII 31 GLIDING_CHANGELOG_SEMICOLON)
function(gliding_changelog_lines file out)
  file(READ ${file} text)
  string(REPLACE ";" "${GLIDING_CHANGELOG_SEMICOLON}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The newest entry's version and its day as YYYY-MM-DD; fails on a
# changelog without an entry.
function(gliding_changelog_newest file version_out date_out)
  gliding_changelog_lines(${file} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      set(${version_out} ${CMAKE_MATCH_1} PARENT_SCOPE)
      set(${date_out} ${CMAKE_MATCH_2} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${file} has no entry headed \"## VERSION (YYYY-MM-DD)\"")
endfunction()
