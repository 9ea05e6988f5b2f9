# Saving and loading the System Configuration page.
target_sources(zem_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sysconfig_test.cpp)
