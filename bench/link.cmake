# Round trip of one command and its reply against zem-sim on each link, against the fixed wait.
add_library(zem_qt_bench_main STATIC ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp)
target_link_libraries(zem_qt_bench_main PUBLIC Qt6::Widgets benchmark::benchmark)

add_executable(zem_link_bench ${CMAKE_CURRENT_LIST_DIR}/link_roundtrip_bench.cpp)
target_link_libraries(zem_link_bench PRIVATE zem_test_fixtures zem_test_support zem_qt_bench_main)
target_include_directories(zem_link_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Main-thread cost of one numeric reply with a fifty-item list.
add_executable(zem_reply_display_bench ${CMAKE_CURRENT_LIST_DIR}/reply_display_bench.cpp)
target_link_libraries(zem_reply_display_bench PRIVATE zem_test_fixtures zem_qt_bench_main)
target_include_directories(zem_reply_display_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Main-thread cost of one waveform reply and of one harmonics reply, painted.
add_executable(zem_graphs_display_bench ${CMAKE_CURRENT_LIST_DIR}/graphs_display_bench.cpp)
target_link_libraries(zem_graphs_display_bench PRIVATE zem_test_fixtures zem_qt_bench_main)
target_include_directories(zem_graphs_display_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Ten thousand replies through the whole polling cycle: CPU per reply and memory growth.
add_executable(zem_polling_soak ${CMAKE_CURRENT_LIST_DIR}/polling_soak.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/rig.cpp)
target_link_libraries(zem_polling_soak PRIVATE zem_test_fixtures zem_test_support)
target_include_directories(zem_polling_soak PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Numeric replies per second of the real polling cycle against its timing bound.
add_executable(zem_poll_rate ${CMAKE_CURRENT_LIST_DIR}/poll_rate.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/rig.cpp)
target_link_libraries(zem_poll_rate PRIVATE zem_test_fixtures zem_test_support)
target_include_directories(zem_poll_rate PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The handshake's wall time against the protocol's own waits.
add_executable(zem_handshake_time ${CMAKE_CURRENT_LIST_DIR}/handshake_time.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/rig.cpp)
target_link_libraries(zem_handshake_time PRIVATE zem_test_fixtures zem_test_support)
target_include_directories(zem_handshake_time PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# One set-and-verify exchange per link against its waits; the set-up record applied and painted.
add_executable(zem_config_bench ${CMAKE_CURRENT_LIST_DIR}/config_bench.cpp)
target_link_libraries(zem_config_bench PRIVATE zem_test_fixtures zem_test_support zem_qt_bench_main)
target_include_directories(zem_config_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# How soon the window answers (a 10 ms timer, an accessibility request) while the meter talks.
add_executable(zem_window_response ${CMAKE_CURRENT_LIST_DIR}/window_response.cpp ${PROJECT_SOURCE_DIR}/tests/e2e/rig.cpp)
target_link_libraries(zem_window_response PRIVATE zem_test_fixtures zem_test_support)
target_include_directories(zem_window_response PRIVATE ${PROJECT_SOURCE_DIR}/tests)
