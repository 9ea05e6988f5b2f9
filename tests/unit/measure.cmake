# Reading decoding, function and slot tables, identification reply, harmonics table and waveform samples.
add_executable(zem_measure_tests
  ${CMAKE_CURRENT_LIST_DIR}/measure_functions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/measure_slot_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/measure_decode_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/measure_identity_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/measure_harmonics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/measure_waveform_test.cpp
)
target_link_libraries(zem_measure_tests PRIVATE zem_core GTest::gtest_main)
gtest_discover_tests(zem_measure_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
