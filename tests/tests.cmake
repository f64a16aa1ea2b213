# Test programs of the adapter core and the platform pieces.
zarn_add_test(core_lifecycle_test core/lifecycle_test.cpp THROUGH_RECORDER)
zarn_add_test(core_log_test core/log_test.cpp THROUGH_RECORDER)
zarn_add_test(core_results_test core/results_test.cpp THROUGH_RECORDER)
zarn_add_test(core_api_open_test core/api_open_test.cpp THROUGH_RECORDER)
zarn_add_test(export_table_test core/export_table_test.cpp core/header_check.c)
zarn_add_test(support_library_test core/support_library_test.cpp)
zarn_add_test(core_internal_test core/internal_test.cpp LINK_ADAPTER)
zarn_add_test(core_device_control_test core/device_control_test.cpp THROUGH_RECORDER)
zarn_add_test(core_codes_test core/codes_test.cpp LINK_ADAPTER)

# A vendor SDK that depends on a library of its own, in a directory of its
# own, for the test of where that dependency is looked for.
add_library(probe_sdk_dependency SHARED core/probe_sdk/probe_dependency.cpp)
add_library(probe_sdk SHARED core/probe_sdk/probe_sdk.cpp)
target_include_directories(probe_sdk PRIVATE ${PROJECT_SOURCE_DIR}/src/vendor ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(probe_sdk PRIVATE probe_sdk_dependency)
set_target_properties(probe_sdk PROPERTIES OUTPUT_NAME MTKWimaxSDK)
set_target_properties(probe_sdk_dependency PROPERTIES OUTPUT_NAME zarnprobedependency)
foreach(_probe probe_sdk probe_sdk_dependency)
  set_target_properties(${_probe} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/probe_sdk
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/probe_sdk
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/probe_sdk)
  if(NOT WIN32)
    set_target_properties(${_probe} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  endif()
endforeach()
add_dependencies(core_lifecycle_test probe_sdk)

# Hostile host input over every export with a body: the adapter beside the
# simulator and the stand-in support library of the information tests.
zarn_add_test(hostile_host_test core/hostile_host_test.cpp network/network_test.cpp
  THROUGH_RECORDER RECORDED_SHARDS 2)
target_include_directories(hostile_host_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/network)
target_link_libraries(hostile_host_test PRIVATE zarn_info_test_support)
add_dependencies(hostile_host_test info_fake_zarnlib)
