# Runs tessavar-calc once and compares its whole standard output with an expected file.
#   CALC, DESIGN, FLAGS (a list), EXPECTED: the file the output must equal byte for byte.
get_filename_component(name ${EXPECTED} NAME)
set(actual ${CMAKE_CURRENT_BINARY_DIR}/actual.${name})
execute_process(COMMAND ${CALC} ${DESIGN} ${FLAGS} OUTPUT_FILE ${actual} ERROR_VARIABLE err)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${actual} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u --text ${EXPECTED} ${actual} OUTPUT_VARIABLE diff)
  string(SUBSTRING "${diff}" 0 4000 diff)
  message(FATAL_ERROR "output differs from ${EXPECTED} (actual: ${actual})\nstderr:\n${err}\n${diff}")
endif()
