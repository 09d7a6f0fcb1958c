# The private database server for the test programs that run a second time on the server backend
# (CTest label "postgresql"): pg_start starts one server before the first of them, pg_stop stops it
# after the last one.
set(POS_PG_ENV_FILE ${CMAKE_BINARY_DIR}/postgres/pg_env)
add_test(NAME pg_start COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/start.sh ${POS_PG_ENV_FILE})
set_tests_properties(pg_start PROPERTIES FIXTURES_SETUP postgres LABELS postgresql TIMEOUT 120)
add_test(NAME pg_stop COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/stop.sh ${POS_PG_ENV_FILE})
set_tests_properties(pg_stop PROPERTIES FIXTURES_CLEANUP postgres LABELS postgresql TIMEOUT 60)
