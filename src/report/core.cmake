# Report configuration file, test evaluation and result file: pure logic of the standby power test.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ansi_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_config_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_file.cpp
)
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/stability.cpp
  ${CMAKE_CURRENT_LIST_DIR}/supply_marks.cpp
)
