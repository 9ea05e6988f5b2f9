target_sources(zem_unit_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/port_discovery_test.cpp)
