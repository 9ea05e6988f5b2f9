target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/log_files_test.cpp)
target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/long_session_test.cpp)
