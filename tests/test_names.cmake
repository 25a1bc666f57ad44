# Every test's name fits the line ctest prints it on when it runs the whole
# suite, under 120 characters, and holds no path of the machine that built
# it. That line is "  7/388 Test  #7: NAME ....   Passed    0.01 sec",
# every name padded with dots to the longest one's length and four more.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed: ${errors}")
endif()
string(REGEX MATCH "Total Tests: ([0-9]+)" total "${listing}")
set(total ${CMAKE_MATCH_1})
if(NOT total GREATER 0)
  message(FATAL_ERROR "ctest -N lists no test:\n${listing}")
endif()
string(LENGTH "${total}" digits)
# The count, the total and the number, their separators, and the status
# with a time under 1000 s.
math(EXPR around "3 * ${digits} + 10 + 4 + 21")
math(EXPR longest "119 - ${around}")

string(REPLACE "\n" ";" lines "${listing}")
set(faults "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *Test +#[0-9]+: (.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  string(LENGTH "${name}" length)
  if(length GREATER longest)
    string(APPEND faults "  ${name}: ${length} characters\n")
  endif()
  foreach(path IN ITEMS ${SOURCE} ${BUILD})
    string(FIND "${name}" "${path}" at)
    if(NOT at EQUAL -1)
      string(APPEND faults "  ${name}: holds ${path}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "of ${total} tests, names longer than ${longest} characters or holding a path:\n${faults}")
endif()
message("${total} tests, every name at most ${longest} characters and none holding a path")
