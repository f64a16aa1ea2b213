# zarncm run end to end against the simulated modem, and the simulator's
# scenario format.
zarn_add_test(zarncm_test zarncm/zarncm_test.cpp zarncm/zarncm_run.cpp zarncm/tool_run.cpp)
target_link_libraries(zarncm_test PRIVATE zarn_trace)
add_dependencies(zarncm_test zarncm zarncm_fake_adapter)
# zarncm monitor and the demonstration scenarios: lines, JSON lines, and the
# screen in a real terminal (tmux) on Linux.
zarn_add_test(zarncm_monitor_test zarncm/monitor_test.cpp zarncm/zarncm_run.cpp zarncm/tool_run.cpp)
target_link_libraries(zarncm_monitor_test PRIVATE zarn_trace)
add_dependencies(zarncm_monitor_test zarncm)

# An adapter with only its lifecycle exports, for zarncm's report of the
# exports it cannot bind.
add_library(zarncm_fake_adapter SHARED zarncm/fake_adapter.cpp)
target_include_directories(zarncm_fake_adapter PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(zarncm_fake_adapter PROPERTIES
  OUTPUT_NAME zarnwimaxformtk
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fake-adapter
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fake-adapter
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/fake-adapter
  CXX_VISIBILITY_PRESET hidden)

if(WIN32)
  set(_sim_platform ${PROJECT_SOURCE_DIR}/simulator/sim_model_win32.cpp)
else()
  set(_sim_platform ${PROJECT_SOURCE_DIR}/simulator/sim_model_posix.cpp)
endif()
zarn_add_test(sim_scenario_test zarncm/scenario_test.cpp ${PROJECT_SOURCE_DIR}/simulator/sim_model_scenario.cpp
  ${PROJECT_SOURCE_DIR}/simulator/sim_model_timeline.cpp ${PROJECT_SOURCE_DIR}/simulator/sim_model_demos.cpp
  ${PROJECT_SOURCE_DIR}/simulator/sim_faults.cpp ${_sim_platform})
target_include_directories(sim_scenario_test PRIVATE ${PROJECT_SOURCE_DIR}/simulator)
if(NOT WIN32)
  target_link_libraries(sim_scenario_test PRIVATE ${CMAKE_DL_LIBS})
endif()

# The routine through which the host tools show a text from outside.
zarn_add_test(hostkit_display_text_test zarncm/display_text_test.cpp zarncm/zarncm_run.cpp zarncm/tool_run.cpp)
target_link_libraries(hostkit_display_text_test PRIVATE zarn_trace)

# zarncm against texts from outside that hold terminal escapes: operator
# names in MTKSdkConfig.ini, a replayed trace's device texts, a trace's own.
zarn_add_test(zarncm_escape_test zarncm/escape_test.cpp zarncm/zarncm_run.cpp zarncm/tool_run.cpp
  recorder/host_script.cpp)
target_include_directories(zarncm_escape_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/recorder)
target_link_libraries(zarncm_escape_test PRIVATE zarn_trace)
add_dependencies(zarncm_escape_test zarncm MTKWimaxRecorder)
zarn_compares_timed_sessions(zarncm_test zarncm_monitor_test)
