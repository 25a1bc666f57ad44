# Fuzzes one target for SECONDS, growing a working corpus in WORK from the
# kept corpus (CORPUS), the shipped files, the seeds and the kept regression
# inputs. Fails on a crash, a sanitizer finding, an input over 1 s (and over
# 10 x SLOW_MS), 2 GB, or one that takes over SLOW_MS ms again when replayed;
# each leaves its input in WORK/findings/. With MERGE, the kept corpus is
# first replaced by a minimised merge of itself and what this run found.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
# CI shares a fixed time for fuzzing among the targets and its cores.
if(DEFINED ENV{GLIDING_FUZZ_SECONDS})
  if(NOT "$ENV{GLIDING_FUZZ_SECONDS}" MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "GLIDING_FUZZ_SECONDS wants a whole number of seconds, not '$ENV{GLIDING_FUZZ_SECONDS}'")
  endif()
  set(SECONDS $ENV{GLIDING_FUZZ_SECONDS})
endif()
set(findings ${WORK}/findings)
file(REMOVE_RECURSE ${WORK}/corpus ${findings} ${WORK}/merged)
file(MAKE_DIRECTORY ${WORK}/corpus ${findings} ${WORK}/merged ${CORPUS})
foreach(file IN LISTS SHIPPED)
  file(COPY ${file} DESTINATION ${WORK}/corpus)
endforeach()
set(corpora ${WORK}/corpus ${CORPUS})
foreach(dir ${SEEDS} ${REGRESSIONS})
  if(IS_DIRECTORY ${dir})
    list(APPEND corpora ${dir})
  endif()
endforeach()

# The settings document's slow inputs are 1 MB.
math(EXPR timeout "(${SLOW_MS} * 10 + 999) / 1000")
set(limits -timeout=${timeout} -rss_limit_mb=2048 -max_len=1100000)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} ${limits} -report_slow_units=0.1 -dict=${DICT}
    -artifact_prefix=${findings}/ -print_final_stats=1 ${corpora}
  RESULT_VARIABLE result ERROR_FILE ${WORK}/fuzz.log)
file(STRINGS ${WORK}/fuzz.log progress REGEX "^#[0-9]+.*cov:")
list(POP_BACK progress last)
file(STRINGS ${WORK}/fuzz.log stats REGEX "^stat::")
list(JOIN stats "\n" stats)
message("${last}\n${stats}")
if(MERGE)
  execute_process(
    COMMAND ${FUZZER} -merge=1 ${limits} ${WORK}/merged ${CORPUS} ${WORK}/corpus
    RESULT_VARIABLE merged ERROR_FILE ${WORK}/merge.log)
  if(NOT merged EQUAL 0)
    message(FATAL_ERROR "the merge failed (exit ${merged}); see ${WORK}/merge.log")
  endif()
  # What the repository keeps anyway (the shipped files, seeds, regressions)
  # stays out of the corpus; libFuzzer names each input by its SHA-1. So do
  # inputs over 8 KiB, a few dozen that would make most of its bytes: the
  # fuzzer grows such inputs again within minutes.
  set(kept "")
  file(GLOB elsewhere ${SEEDS}/* ${REGRESSIONS}/*)
  foreach(file IN LISTS SHIPPED elsewhere)
    file(SHA1 ${file} hash)
    list(APPEND kept ${hash})
  endforeach()
  file(GLOB old ${CORPUS}/*)
  if(old)
    file(REMOVE ${old})
  endif()
  file(GLOB merged ${WORK}/merged/*)
  set(count 0)
  foreach(file IN LISTS merged)
    get_filename_component(hash ${file} NAME)
    file(SIZE ${file} bytes)
    if(NOT hash IN_LIST kept AND bytes LESS_EQUAL 8192)
      file(COPY ${file} DESTINATION ${CORPUS})
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  message("kept corpus: ${count} inputs in ${CORPUS}")
endif()

if(NOT result EQUAL 0)
  file(STRINGS ${WORK}/fuzz.log finding REGEX "ERROR|Test unit written|SUMMARY")
  message(FATAL_ERROR
    "${FUZZER} found a fault (exit ${result}); its input is in ${findings}/ and the fuzzer's output in ${WORK}/fuzz.log.\n"
    "${finding}\n"
    "Fix it and keep the input in the target's regressions folder under a name saying what it shows.")
endif()

# libFuzzer keeps each input slower than all before it and over 0.1 s; one
# that is slow again on replay, at its fastest of three, is a finding.
file(GLOB slow ${findings}/slow-unit-*)
set(confirmed "")
foreach(unit IN LISTS slow)
  execute_process(COMMAND ${FUZZER} -runs=3 ${limits} ${unit} ERROR_VARIABLE replay OUTPUT_QUIET)
  string(REGEX MATCHALL "Executed [^\n]* in [0-9]+ ms" runs "${replay}")
  set(fastest "")
  foreach(run IN LISTS runs)
    string(REGEX REPLACE ".* in ([0-9]+) ms" "\\1" ms "${run}")
    if(fastest STREQUAL "" OR ms LESS fastest)
      set(fastest ${ms})
    endif()
  endforeach()
  message("${unit}: ${fastest} ms at its fastest of three replays")
  if(fastest STREQUAL "" OR fastest GREATER SLOW_MS)
    list(APPEND confirmed ${unit})
  endif()
endforeach()
if(confirmed)
  message(FATAL_ERROR "inputs slower than ${SLOW_MS} ms: ${confirmed}\n"
    "Make them fast and keep each in the target's regressions folder under a name saying what it shows.")
endif()
