# The test result file: writer, reader and name rules.
add_executable(zem_result_file_tests
  ${CMAKE_CURRENT_LIST_DIR}/result_file_test.cpp
)
target_link_libraries(zem_result_file_tests PRIVATE zem_core GTest::gtest_main)
gtest_discover_tests(zem_result_file_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
