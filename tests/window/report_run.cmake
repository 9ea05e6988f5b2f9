target_sources(zem_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_run_test.cpp)
target_sources(zem_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_stability_test.cpp)
