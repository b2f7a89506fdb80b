# Builds one layer probe (-DTARGET) in -DBUILD_DIR and checks the outcome:
# EXPECTATION "found" wants it built; "refused" wants the compiler to stop
# because -DHEADER is not on that layer's include path.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECTATION STREQUAL "found")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should be includable here:\n${output}")
  endif()
elseif(EXPECTATION STREQUAL "refused")
  string(FIND "${output}" "${HEADER}: No such file or directory" refusal)
  if(result EQUAL 0 OR refusal EQUAL -1)
    message(FATAL_ERROR "${HEADER} should not be found here (exit ${result}):\n${output}")
  endif()
else()
  message(FATAL_ERROR "unknown expectation ${EXPECTATION}")
endif()
