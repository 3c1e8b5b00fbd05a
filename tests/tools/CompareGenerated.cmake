# Runs the generator into OUTPUT and fails unless the result equals EXPECTED byte for byte.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED}
  RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${EXPECTED} is not what the generator writes now; "
    "rebuild the target tactilo_update_sample to rewrite it")
endif()
