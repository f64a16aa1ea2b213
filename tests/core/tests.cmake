# Where a host must stand to find the adapter: two hosts of the test's own,
# one linked against the adapter's import library and one that loads it at
# run time, each run as a new process from a directory laid out for the case.
add_executable(placement_linked_host ${CMAKE_CURRENT_LIST_DIR}/placement_host.c)
target_compile_definitions(placement_linked_host PRIVATE PLACEMENT_LINKED)
target_link_libraries(placement_linked_host PRIVATE zarnwimaxformtk)
add_executable(placement_loading_host ${CMAKE_CURRENT_LIST_DIR}/placement_host.c)
if(NOT WIN32)
  target_link_libraries(placement_linked_host PRIVATE ${CMAKE_DL_LIBS})
  target_link_libraries(placement_loading_host PRIVATE ${CMAKE_DL_LIBS})
endif()
foreach(_host placement_linked_host placement_loading_host)
  target_include_directories(${_host} PRIVATE ${PROJECT_SOURCE_DIR}/include)
  # No search path of the build tree: the loader alone decides.
  set_target_properties(${_host} PROPERTIES SKIP_BUILD_RPATH TRUE)
endforeach()

zarn_add_test(host_placement_test core/host_placement_test.cpp zarncm/tool_run.cpp)
target_include_directories(host_placement_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../zarncm)
add_dependencies(host_placement_test placement_linked_host placement_loading_host minimal_host)
if(WIN32)
  # The same refusal as a Linux shell sees it under Wine.
  add_test(NAME host_placement_wine_exit_status COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/linked_host_exit.sh
    $<TARGET_FILE:placement_linked_host> ${ZARN_WINE})
  set_tests_properties(host_placement_wine_exit_status PROPERTIES FIXTURES_REQUIRED wine_prefix
    ENVIRONMENT "${ZARN_TEST_ENVIRONMENT}")
endif()
