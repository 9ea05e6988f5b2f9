target_sources(zem_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/log_files_test.cpp)
target_sources(zem_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/log_runs_test.cpp)
