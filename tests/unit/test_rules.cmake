# Judging a standby power test, its clock, interval and chart rules.
add_executable(zem_test_rules_tests
  ${CMAKE_CURRENT_LIST_DIR}/test_rules_test.cpp
)
target_link_libraries(zem_test_rules_tests PRIVATE zem_core GTest::gtest_main)
gtest_discover_tests(zem_test_rules_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)

# Stability of the standby reading and the supply conformity marks.
add_executable(zem_stability_tests
  ${CMAKE_CURRENT_LIST_DIR}/stability_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/supply_marks_test.cpp
)
target_link_libraries(zem_stability_tests PRIVATE zem_core GTest::gtest_main)
gtest_discover_tests(zem_stability_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
