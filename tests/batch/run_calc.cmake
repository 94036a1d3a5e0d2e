# Runs tessavar-calc once and checks its exit code, the start of its output and its messages.
#   CALC, DESIGN, FLAGS (a list), RC: expected exit code;
#   FIRST: regex the output must match from its first byte; ERR: regex standard error must contain.
set(args ${FLAGS})
if(DESIGN)
  list(PREPEND args ${DESIGN})
endif()
execute_process(COMMAND ${CALC} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL RC)
  message(FATAL_ERROR "exit code ${rc}, expected ${RC}\nstderr:\n${err}")
endif()
if(DEFINED FIRST AND NOT out MATCHES "^${FIRST}")
  string(SUBSTRING "${out}" 0 200 head)
  message(FATAL_ERROR "output does not start as expected (${FIRST}):\n${head}")
endif()
if(DEFINED ERR AND NOT err MATCHES "${ERR}")
  message(FATAL_ERROR "stderr does not match (${ERR}):\n${err}")
endif()
