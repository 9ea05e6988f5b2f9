# The system configuration file: writer, reader and name rules.
add_executable(zem_sysconfig_tests
  ${CMAKE_CURRENT_LIST_DIR}/sysconfig_file_test.cpp
)
target_link_libraries(zem_sysconfig_tests PRIVATE zem_core GTest::gtest_main)
gtest_discover_tests(zem_sysconfig_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
