# Identification reply and firmware checks of the connect-time handshake: pure logic.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transcript.cpp
)
# What the system says of the serial devices behind the COM numbers: read below a root folder.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/port_discovery.cpp
)
