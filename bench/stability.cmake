# The stability of a standby reading updated with one reading; the budget is 5 microseconds.
add_executable(zem_stability_bench ${CMAKE_CURRENT_LIST_DIR}/stability_bench.cpp)
target_link_libraries(zem_stability_bench PRIVATE zem_core benchmark::benchmark)
