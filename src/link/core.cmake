# Identification reply and firmware checks of the connect-time handshake: pure logic.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transcript.cpp
)
