# Golden wire logs: the commands zem-sim heard in a user's scenarios, compared with tests/e2e/golden
# (ZEM_RECORD_GOLDEN=1 writes them instead).
target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/golden_wire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/golden_wire_test.cpp)
target_compile_definitions(zem_e2e_tests PRIVATE ZEM_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
