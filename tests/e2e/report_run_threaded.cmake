target_sources(zem_polling_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_run_threaded_test.cpp)
target_sources(zem_polling_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_stability_test.cpp)
