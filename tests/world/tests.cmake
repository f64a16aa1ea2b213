# The world changing under the host: the simulated modem's timeline and the
# actions a test injects, observed through the adapter.
zarn_add_test(world_test world/world_test.cpp events/event_support.cpp THROUGH_RECORDER)
target_include_directories(world_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../events)
