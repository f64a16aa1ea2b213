# The minimal host of examples/ against the simulated modem.  The script runs
# as it is (no emulator) and starts Wine itself where it needs it.
set(_kit_dir ${CMAKE_CURRENT_LIST_DIR})

if(WIN32)
  add_test(NAME minimal_host COMMAND bash ${_kit_dir}/example_test.sh $<TARGET_FILE:minimal_host> ${ZARN_WINE})
  set_tests_properties(minimal_host PROPERTIES FIXTURES_REQUIRED wine_prefix ENVIRONMENT "${ZARN_TEST_ENVIRONMENT}")
else()
  add_test(NAME minimal_host COMMAND bash ${_kit_dir}/example_test.sh $<TARGET_FILE:minimal_host>)
endif()
