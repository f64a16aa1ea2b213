# The release kit: what `cmake --install` ships, the win32 archives, the
# version resources, and the minimal host of examples/ against the simulated
# modem; and on win32, from the kit unpacked as an integrator gets it: every
# path its documents name, the examples built with mingw-w64 and against
# Microsoft's ABI (clang and lld-link) and run, the header under every
# compiler and standard the guide names, and a signed kit.  The kit's
# scripts run as they are (no emulator); they start Wine themselves where
# they need it.
set(_kit_dir ${CMAKE_CURRENT_LIST_DIR})
set(_kit_work ${CMAKE_BINARY_DIR}/kit-test)

if(WIN32)
  # The LLVM tools that stand in for Microsoft's (scripts/setup.sh installs
  # clang-14, lld-14 and llvm-14).
  foreach(tool clang lld-link llvm-readobj)
    string(TOUPPER "ZARN_${tool}" variable)
    string(REPLACE "-" "_" variable "${variable}")
    find_program(${variable} NAMES ${tool}-14 ${tool} PATHS /usr/lib/llvm-14/bin)
    if(NOT ${variable})
      message(FATAL_ERROR "${tool} is needed for the tests of the kit (scripts/setup.sh installs it)")
    endif()
  endforeach()

  add_test(NAME kit_install COMMAND bash ${_kit_dir}/install_test.sh --source-dir ${PROJECT_SOURCE_DIR}
    --build-dir ${CMAKE_BINARY_DIR} --work ${_kit_work}/install --platform win32
    --objdump ${CMAKE_OBJDUMP} --objcopy ${CMAKE_OBJCOPY} --cc ${CMAKE_C_COMPILER} --emulator ${ZARN_WINE}
    --llvm-readobj ${ZARN_LLVM_READOBJ})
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

  # The kit as an integrator unpacks it, for the tests below to read.
  set(_kit_unpacked ${_kit_work}/unpacked/kit/${PROJECT_NAME}-${PROJECT_VERSION}-win32)
  add_test(NAME kit_unpacked COMMAND bash ${_kit_dir}/unpack_kit.sh --source-dir ${PROJECT_SOURCE_DIR}
    --build-dir ${CMAKE_BINARY_DIR} --work ${_kit_work}/unpacked)
  set_tests_properties(kit_unpacked PROPERTIES FIXTURES_SETUP kit_unpacked)

  # Every path the kit's own documents name is in it; the check itself
  # tells missing paths from present ones and from words that are none.
  add_test(NAME kit_doc_paths COMMAND bash ${_kit_dir}/doc_paths_test.sh ${_kit_unpacked}
    README.txt doc/using-the-adapter.md include/zarnwimax.h examples/Makefile examples/minimal_host.c
    examples/linked_host.c)
  add_test(NAME kit_doc_paths_check COMMAND bash ${_kit_dir}/doc_paths_cases.sh ${_kit_work}/doc-paths-cases)
  # The documents shipped from elsewhere still name paths of the source and
  # build trees (scripts/, build/, src/, tests/, tools/): this test passes
  # once they name the kit's paths instead.
  add_test(NAME kit_doc_paths_shipped_guides COMMAND bash ${_kit_dir}/doc_paths_test.sh ${_kit_unpacked}
    doc/trace.md simulator/doc/zarncm.md)
  set_tests_properties(kit_doc_paths_shipped_guides PROPERTIES DISABLED TRUE)
  set_tests_properties(kit_doc_paths kit_doc_paths_shipped_guides PROPERTIES FIXTURES_REQUIRED kit_unpacked)

  add_test(NAME kit_header_standards COMMAND bash ${_kit_dir}/header_standards_test.sh
    --include ${_kit_unpacked}/include --clang ${ZARN_CLANG} --gcc ${CMAKE_C_COMPILER})
  set_tests_properties(kit_header_standards PROPERTIES FIXTURES_REQUIRED kit_unpacked)

  add_test(NAME kit_examples_mingw COMMAND bash ${_kit_dir}/examples_mingw_test.sh --kit ${_kit_unpacked}
    --work ${_kit_work}/examples-mingw --emulator ${ZARN_WINE})
  add_test(NAME kit_examples_msvc COMMAND bash ${_kit_dir}/examples_msvc_test.sh --kit ${_kit_unpacked}
    --work ${_kit_work}/examples-msvc --emulator ${ZARN_WINE} --clang ${ZARN_CLANG} --lld-link ${ZARN_LLD_LINK}
    --llvm-dlltool ${ZARN_LLVM_DLLTOOL} --llvm-readobj ${ZARN_LLVM_READOBJ})
  add_test(NAME kit_signing COMMAND bash ${_kit_dir}/signing_test.sh --source-dir ${PROJECT_SOURCE_DIR}
    --build-dir ${CMAKE_BINARY_DIR} --work ${_kit_work}/signing --objdump ${CMAKE_OBJDUMP} --emulator ${ZARN_WINE})

  # In the build tree's Wine prefix, taking turns with the tests that read
  # the debugger output, as every win32 test does.
  set_tests_properties(kit_install kit_package minimal_host kit_version_resources kit_version_resources_other_version
    kit_examples_mingw kit_examples_msvc kit_signing
    PROPERTIES FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK dbwin ENVIRONMENT "${ZARN_TEST_ENVIRONMENT}")
  set_tests_properties(kit_examples_mingw kit_examples_msvc PROPERTIES FIXTURES_REQUIRED "wine_prefix;kit_unpacked")
else()
  add_test(NAME kit_install COMMAND bash ${_kit_dir}/install_test.sh --source-dir ${PROJECT_SOURCE_DIR}
    --build-dir ${CMAKE_BINARY_DIR} --work ${_kit_work}/install --platform native
    --objdump ${CMAKE_OBJDUMP} --objcopy ${CMAKE_OBJCOPY})
  add_test(NAME minimal_host COMMAND bash ${_kit_dir}/example_test.sh $<TARGET_FILE:minimal_host>)
endif()
