target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_run_test.cpp)
target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_flow_test.cpp)
target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_session_test.cpp)
