# Measurement log and system configuration file formats, and the text forms the data files share:
# pure logic of the data files.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/log_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sysconfig_file.cpp
)
