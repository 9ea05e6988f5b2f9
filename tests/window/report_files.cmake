# Saving test results, the history view and printing the report.
target_sources(zem_window_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/report_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_print_test.cpp
)
