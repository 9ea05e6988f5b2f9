# The report configuration file, its name rules, the stop-time checks, the limit rewriting and the
# report texts' code page.
add_executable(zem_report_config_tests
  ${CMAKE_CURRENT_LIST_DIR}/report_config_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_ansi_text_test.cpp
)
target_link_libraries(zem_report_config_tests PRIVATE zem_core GTest::gtest_main)
gtest_discover_tests(zem_report_config_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
