# The configuration page in step with the meter across lost links, reconnects and every input path.
target_sources(zem_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/config_sync_test.cpp)
