# Range table, setting spellings and range-configuration rules: pure logic of the configuration page.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/range_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/range_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_table.cpp
)
