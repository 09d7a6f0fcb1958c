# The private print scheduler for printing tests: cups_start sets it up before the first test that
# needs it (source containing POS_NEEDS_CUPS), cups_stop takes it down after the last one.
set(POS_CUPS_ENV_FILE ${CMAKE_BINARY_DIR}/cups/cups_env)
add_test(NAME cups_start COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/start.sh ${POS_CUPS_ENV_FILE})
set_tests_properties(cups_start PROPERTIES FIXTURES_SETUP cups RESOURCE_LOCK cups TIMEOUT 120)
add_test(NAME cups_stop COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/stop.sh ${POS_CUPS_ENV_FILE})
set_tests_properties(cups_stop PROPERTIES FIXTURES_CLEANUP cups RESOURCE_LOCK cups TIMEOUT 60)
