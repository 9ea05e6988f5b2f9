# Reading decoding, the function table and the slot table: pure logic of the measuring pages.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slot_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decode.cpp
)
