# The release kit: what `cmake --install` ships, the win32 archives, the
# version resources, and the minimal host of examples/ against the simulated
# modem.  The kit's scripts run as they are (no emulator); they start Wine
# themselves where they need it.
set(_kit_dir ${CMAKE_CURRENT_LIST_DIR})
set(_kit_work ${CMAKE_BINARY_DIR}/kit-test)

if(WIN32)
  add_test(NAME kit_install COMMAND bash ${_kit_dir}/install_test.sh --source-dir ${PROJECT_SOURCE_DIR}
    --build-dir ${CMAKE_BINARY_DIR} --work ${_kit_work}/install --platform win32
    --objdump ${CMAKE_OBJDUMP} --objcopy ${CMAKE_OBJCOPY} --cc ${CMAKE_C_COMPILER} --emulator ${ZARN_WINE})
  add_test(NAME kit_package COMMAND bash ${_kit_dir}/package_test.sh
    --source-dir ${PROJECT_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR} --work ${_kit_work}/package
    --objdump ${CMAKE_OBJDUMP} --emulator ${ZARN_WINE})
  add_test(NAME minimal_host COMMAND bash ${_kit_dir}/example_test.sh $<TARGET_FILE:minimal_host> ${ZARN_WINE})

  # The version resources of the shipped (stripped) binaries, read back under
  # Wine; and a version other than the project's is told apart.
  add_executable(version_check ${_kit_dir}/version_check.c)
  target_link_libraries(version_check PRIVATE version)
  set(_kit_binaries MTKWimaxSDK.dll zarncm.exe zarnlib.dll zarnwimaxformtk.dll)
  add_test(NAME kit_version_resources COMMAND version_check ${PROJECT_VERSION} ${PROJECT_NAME} ${_kit_binaries}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/kit/bin)
  add_test(NAME kit_version_resources_other_version COMMAND version_check 0.${PROJECT_VERSION} ${PROJECT_NAME}
    ${_kit_binaries} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/kit/bin)
  set_tests_properties(kit_version_resources_other_version PROPERTIES WILL_FAIL TRUE)

  # In the build tree's Wine prefix, taking turns with the tests that read
  # the debugger output, as every win32 test does.
  set_tests_properties(kit_install kit_package minimal_host kit_version_resources kit_version_resources_other_version
    PROPERTIES FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK dbwin ENVIRONMENT "${ZARN_TEST_ENVIRONMENT}")
else()
  add_test(NAME kit_install COMMAND bash ${_kit_dir}/install_test.sh --source-dir ${PROJECT_SOURCE_DIR}
    --build-dir ${CMAKE_BINARY_DIR} --work ${_kit_work}/install --platform native
    --objdump ${CMAKE_OBJDUMP} --objcopy ${CMAKE_OBJCOPY})
  add_test(NAME minimal_host COMMAND bash ${_kit_dir}/example_test.sh $<TARGET_FILE:minimal_host>)
endif()
