# Measurement log file texts, names and the seconds counting of the logging timer.
add_executable(zem_files_tests
  ${CMAKE_CURRENT_LIST_DIR}/log_format_test.cpp
)
target_link_libraries(zem_files_tests PRIVATE zem_core GTest::gtest_main)
gtest_discover_tests(zem_files_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
