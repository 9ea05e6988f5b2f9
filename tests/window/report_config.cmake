# The report configuration of the standby power test: grids, limits, stop time, method and its file.
target_sources(zem_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_config_test.cpp)
