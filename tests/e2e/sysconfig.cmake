# Saving and loading the System Configuration page against zem-sim.
target_sources(zem_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sysconfig_test.cpp)
