# The configuration page in step with zem-sim across lost links and reconnects, on every link.
target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/reconnect_journey_test.cpp)
