# Test programs of the adapter core and the platform pieces.
zarn_add_test(core_lifecycle_test core/lifecycle_test.cpp)
zarn_add_test(core_log_test core/log_test.cpp)
zarn_add_test(core_results_test core/results_test.cpp)
zarn_add_test(core_api_open_test core/api_open_test.cpp)
zarn_add_test(export_table_test core/export_table_test.cpp core/header_check.c)
zarn_add_test(support_library_test core/support_library_test.cpp)
zarn_add_test(core_internal_test core/internal_test.cpp LINK_ADAPTER)
# Hostile host input over every export with a body: the adapter beside the
# simulator and the stand-in support library of the information tests.
zarn_add_test(hostile_host_test core/hostile_host_test.cpp network/network_test.cpp)
target_include_directories(hostile_host_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/network)
target_link_libraries(hostile_host_test PRIVATE zarn_info_test_support)
add_dependencies(hostile_host_test info_fake_zarnlib)
