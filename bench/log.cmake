# Appending one log record (open, append, close).
add_executable(zem_log_record_bench ${CMAKE_CURRENT_LIST_DIR}/log_record_bench.cpp)
target_link_libraries(zem_log_record_bench PRIVATE zem_test_fixtures zem_qt_bench_main)
target_include_directories(zem_log_record_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# A day of logging at one record a second against zem-sim, time-scaled: record counts, roll-overs,
# memory growth, and a link lost and found again in the middle.
add_executable(zem_log_soak ${CMAKE_CURRENT_LIST_DIR}/log_soak.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/rig.cpp)
target_link_libraries(zem_log_soak PRIVATE zem_test_fixtures zem_test_support)
target_include_directories(zem_log_soak PRIVATE ${PROJECT_SOURCE_DIR}/tests)
