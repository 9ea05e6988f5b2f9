# Rendering the whole standby power report to PDF; the budget is 1 s.
add_executable(zem_report_print_bench ${CMAKE_CURRENT_LIST_DIR}/report_print_bench.cpp)
target_link_libraries(zem_report_print_bench PRIVATE zem_test_fixtures zem_qt_bench_main)
target_include_directories(zem_report_print_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The end of a standby power test: evaluation and the result grids, painted.
add_executable(zem_report_run_bench ${CMAKE_CURRENT_LIST_DIR}/report_run_bench.cpp)
target_link_libraries(zem_report_run_bench PRIVATE zem_test_fixtures zem_qt_bench_main)
target_include_directories(zem_report_run_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
