# The report configuration's Default and Load against zem-sim.
target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_config_test.cpp)
