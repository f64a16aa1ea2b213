# Test programs of the link and device information.

# The stand-in support library (its own directory, under the real one's
# file name), for tests that need the network adapter to answer exactly.
add_library(info_fake_zarnlib SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_zarnlib.cpp)
set_target_properties(info_fake_zarnlib PROPERTIES
  OUTPUT_NAME zarnlib
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fake_zarnlib
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fake_zarnlib
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/fake_zarnlib)
target_compile_definitions(info_fake_zarnlib PRIVATE ZARNLIB_BUILDING)
target_include_directories(info_fake_zarnlib PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src/vendor)
if(NOT WIN32)
  set_target_properties(info_fake_zarnlib PROPERTIES CXX_VISIBILITY_PRESET hidden)
  target_link_libraries(info_fake_zarnlib PRIVATE ${CMAKE_DL_LIBS})
endif()

# The fixture shared by the programs below.
add_library(zarn_info_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/info_test.cpp)
target_include_directories(zarn_info_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/src/vendor)
target_link_libraries(zarn_info_test_support PUBLIC zarn_test_support)

function(zarn_add_info_test name)
  zarn_add_test(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zarn_info_test_support)
  add_dependencies(${name} info_fake_zarnlib)
endfunction()

zarn_add_info_test(info_link_status_test info/link_status_test.cpp THROUGH_RECORDER)
zarn_add_info_test(info_device_information_test info/device_information_test.cpp THROUGH_RECORDER)
zarn_add_info_test(info_traffic_test info/traffic_test.cpp THROUGH_RECORDER)
zarn_add_info_test(info_versions_test info/versions_test.cpp THROUGH_RECORDER)
zarn_add_info_test(info_internal_test info/internal_test.cpp LINK_ADAPTER)
