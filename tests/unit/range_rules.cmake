# Range replies and readings, range indicators and the range-skipping rules.
add_executable(zem_range_rules_tests
  ${CMAKE_CURRENT_LIST_DIR}/config_range_rules_test.cpp
)
target_link_libraries(zem_range_rules_tests PRIVATE zem_core GTest::gtest_main)
gtest_discover_tests(zem_range_rules_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
