# Decoding a full :NUMERIC:VALUE? reply; the budget is 20 microseconds per reply.
add_executable(zem_decode_bench ${CMAKE_CURRENT_LIST_DIR}/decode_bench.cpp)
target_link_libraries(zem_decode_bench PRIVATE zem_core benchmark::benchmark)

# The command transcript's cost per line, closed and open.
add_executable(zem_transcript_bench ${CMAKE_CURRENT_LIST_DIR}/transcript_bench.cpp)
target_link_libraries(zem_transcript_bench PRIVATE zem_core benchmark::benchmark)
