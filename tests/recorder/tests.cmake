# The recording vendor SDK, replaying its traces with the simulated modem, and
# zarncm's trace command.
foreach(_sdk partial_sdk empty_sdk)
  add_library(${_sdk} SHARED recorder/partial_sdk.cpp)
  target_include_directories(${_sdk} PRIVATE ${PROJECT_SOURCE_DIR}/src/vendor ${PROJECT_SOURCE_DIR}/include)
  set_target_properties(${_sdk} PROPERTIES OUTPUT_NAME MTKWimaxSDK
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/${_sdk}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/${_sdk}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/${_sdk})
  if(NOT WIN32)
    set_target_properties(${_sdk} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  endif()
endforeach()
target_compile_definitions(empty_sdk PRIVATE PARTIAL_SDK_EMPTY)

foreach(_test recorder_test replay_test trace_tool_test transparency_test)
  zarn_add_test(${_test} recorder/${_test}.cpp recorder/host_script.cpp)
  target_link_libraries(${_test} PRIVATE zarn_trace)
  add_dependencies(${_test} MTKWimaxRecorder partial_sdk empty_sdk)
endforeach()
target_sources(trace_tool_test PRIVATE zarncm/tool_run.cpp zarncm/zarncm_run.cpp)
target_include_directories(trace_tool_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zarncm)
add_dependencies(trace_tool_test zarncm)
# The trace reader and its JSON parser on their own.
zarn_add_test(trace_reader_test recorder/trace_reader_test.cpp)
target_link_libraries(trace_reader_test PRIVATE zarn_trace)
zarn_compares_timed_sessions(replay_test trace_tool_test)

# The trace files across idle periods, releases and reloads, and links.
zarn_add_test(recorder_files_test recorder/recorder_files_test.cpp recorder/host_script.cpp
  zarncm/tool_run.cpp zarncm/zarncm_run.cpp)
target_link_libraries(recorder_files_test PRIVATE zarn_trace)
target_include_directories(recorder_files_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/zarncm)
add_dependencies(recorder_files_test MTKWimaxRecorder zarncm)
