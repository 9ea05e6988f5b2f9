target_sources(zem_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/port_info_test.cpp)
