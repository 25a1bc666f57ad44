# Flies the main job and passes only when simhost exits 0 and its summary
# shows the whole session: needle values received, "session complete", no
# breach. A crash or a sanitizer report after the summary fails it too.
execute_process(
  COMMAND ${SIMHOST} run --output ${OUTPUT}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "simhost exited with ${status}")
endif()
if(NOT out MATCHES "[1-9][0-9]* needle values received.*session complete")
  message(FATAL_ERROR "the summary does not show a complete session")
endif()
if(out MATCHES "breach:|session incomplete" OR err MATCHES "breach:")
  message(FATAL_ERROR "the host saw a breach or the session is incomplete")
endif()
