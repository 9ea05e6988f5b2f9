# The integrator's command words, set-time limits and button states: pure logic of the integrator tab.
target_sources(zem_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/integ_rules.cpp
)
