# Unpacks the Windows archive, as a user installs it, for the tests that fly
# and validate its plug-ins under wine.
#   -DCPACK -DPACKAGE_CONFIG -DSCRATCH -DHOST_FOLDER
file(REMOVE_RECURSE ${SCRATCH} ${HOST_FOLDER})
file(MAKE_DIRECTORY ${SCRATCH} ${HOST_FOLDER})
execute_process(COMMAND ${CPACK} --config ${PACKAGE_CONFIG} -B ${SCRATCH} RESULT_VARIABLE status OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
file(GLOB archive ${SCRATCH}/*.zip)
if(NOT status EQUAL 0 OR NOT archive)
  message(FATAL_ERROR "cannot make the Windows archive:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${HOST_FOLDER} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${archive}")
endif()
