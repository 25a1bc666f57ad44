# Fuzzes one target for SECONDS from a working corpus in WORK, seeded with
# the shipped files; the seeds and the kept regression inputs are read too.
# A crash leaves its input in WORK/crashes/ and fails the test.
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/crashes)
foreach(file IN LISTS SHIPPED)
  file(COPY ${file} DESTINATION ${WORK}/corpus)
endforeach()
set(corpora ${WORK}/corpus)
foreach(dir ${SEEDS} ${REGRESSIONS})
  if(IS_DIRECTORY ${dir})
    list(APPEND corpora ${dir})
  endif()
endforeach()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=65536
    -dict=${DICT} -artifact_prefix=${WORK}/crashes/ -print_final_stats=1 ${corpora}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR
    "${FUZZER} found a fault (exit ${result}); its input is in ${WORK}/crashes/. "
    "Fix it and keep the input in the target's regressions folder under a name saying what it shows.")
endif()
