# Measurement log and system configuration file formats: pure logic of the data files.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/log_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sysconfig_file.cpp
)
