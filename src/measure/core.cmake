# Reading decoding, the function and slot tables, the harmonics table and the waveform samples: pure
# logic of the measuring pages.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slot_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/harmonics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waveform.cpp
)
