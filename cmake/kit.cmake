# The release kit for host integrators: version resources, the shipped
# binaries stripped with their debug information beside them, and the install
# components, the parts of the kit (scripts/package.sh makes an archive of
# each):
#
#   adapter    README.txt, bin/, include/, lib/, doc/, examples/: the kit's
#              own README (win32); the adapter, the support library and a
#              sample MTKSdkConfig.ini in bin/ (exactly what goes beside a
#              host, and nothing that answers as a modem); the public header;
#              the export definition file and the import libraries in GNU and
#              in Microsoft's format (win32); the guide to using the adapter in
#              a host, the guide to recording and replaying the vendor SDK's
#              calls, and the header's HTML reference (win32, doc/html/); the
#              example hosts with a Makefile for mingw-w64 (win32);
#   simulator  simulator/bin/, simulator/doc/: zarncm with the simulated modem
#              (named as the vendor SDK, MTKWimaxSDK), copies of the adapter,
#              the support library and the sample MTKSdkConfig.ini beside
#              them, so that zarncm runs from there on its own; the guide to
#              zarncm with the scenario format;
#   symbols    the debug information of every shipped binary, one file
#              <binary>.debug beside each copy of it, found through the
#              binary's debug link.
#
# A part that carries a vendor SDK of its own (a simulated or recording one)
# lives in its own folder <part>/bin/ with copies of the adapter beside it, as
# the adapter loads the vendor SDK and reads its configuration file from its
# own directory, and zarncm loads the adapter from its own.  bin/ at the top
# is the adapter's alone.  Test programs are not installed.
#
#   cmake --install build/win32 --prefix DIR [--component adapter|simulator|symbols]

set(ZARN_KIT_DIR ${CMAKE_BINARY_DIR}/kit)

# The file name a target's binary gets (the project's libraries carry no
# prefix).  Output names must be known when the build is generated.
function(_zarn_binary_name target out)
  get_target_property(type ${target} TYPE)
  get_target_property(base ${target} OUTPUT_NAME)
  if(NOT base)
    set(base ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(${out} "${base}${CMAKE_EXECUTABLE_SUFFIX}" PARENT_SCOPE)
  elseif(type STREQUAL "SHARED_LIBRARY")
    set(${out} "${CMAKE_SHARED_LIBRARY_PREFIX}${base}${CMAKE_SHARED_LIBRARY_SUFFIX}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "kit: ${target} is neither a program nor a shared library")
  endif()
endfunction()

# ---- Version resources ---------------------------------------------------------
# File and product version from the project's version, a description and the
# product name, compiled with windres into each shipped binary.
function(_zarn_version_resource target description)
  _zarn_binary_name(${target} ZARN_RC_FILE_NAME)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(ZARN_RC_FILE_TYPE VFT_APP)
  else()
    set(ZARN_RC_FILE_TYPE VFT_DLL)
  endif()
  set(ZARN_RC_DESCRIPTION "${description}")
  set(ZARN_RC_INTERNAL_NAME ${target})
  set(_parts)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND _parts 0)
    else()
      list(APPEND _parts ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN _parts "," ZARN_RC_VERSION_COMMAS)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version.rc.in ${ZARN_KIT_DIR}/version/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${ZARN_KIT_DIR}/version/${target}.rc)
endfunction()

# ---- Shipped binaries --------------------------------------------------------------
# kit/bin/<binary>: the binary stripped, with a debug link to
# kit/symbols/<binary>.debug, which holds its debug information (one binary
# of each file name).  On Linux the
# copies keep the build tree's run path, $ORIGIN: the adapter finds zarnlib.so
# beside itself.
set(_zarn_kit_outputs)
function(_zarn_ship target description)
  if(WIN32)
    _zarn_version_resource(${target} "${description}")
  endif()
  _zarn_binary_name(${target} name)
  set(stripped ${ZARN_KIT_DIR}/bin/${name})
  set(symbols ${ZARN_KIT_DIR}/symbols/${name}.debug)
  # objcopy stamps a PE image it writes with SOURCE_DATE_EPOCH, else with the
  # current time: 0, as the linker leaves it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(OUTPUT ${stripped} ${symbols}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZARN_KIT_DIR}/bin ${ZARN_KIT_DIR}/symbols
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> ${symbols}
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${symbols} $<TARGET_FILE:${target}> ${stripped}
    DEPENDS ${target}
    COMMENT "Stripping ${name}, its debug information into ${name}.debug"
    VERBATIM)
  set(_zarn_kit_outputs ${_zarn_kit_outputs} ${stripped} ${symbols} PARENT_SCOPE)
endfunction()

_zarn_ship(zarnwimaxformtk "WiMAX device adapter for connection-manager hosts")
_zarn_ship(zarnlib "Support library of the WiMAX device adapter")
_zarn_ship(MTKWimaxSDK "Simulated WiMAX modem, standing in for the vendor SDK")
_zarn_ship(zarncm "Command-line connection manager for the WiMAX device adapter")

# ---- Parts ---------------------------------------------------------------------------
# A directory a host runs the adapter from, as part of COMPONENT: the
# stripped adapter, the support library and the sample MTKSdkConfig.ini, with
# the stripped binaries of the targets given after DESTINATION beside them;
# the debug file of each binary beside it, as part of symbols.
function(_zarn_install_host_directory component destination)
  foreach(target zarnwimaxformtk zarnlib ${ARGN})
    _zarn_binary_name(${target} name)
    install(PROGRAMS ${ZARN_KIT_DIR}/bin/${name} DESTINATION ${destination} COMPONENT ${component})
    install(FILES ${ZARN_KIT_DIR}/symbols/${name}.debug DESTINATION ${destination} COMPONENT symbols)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/tools/zarncm/MTKSdkConfig.ini DESTINATION ${destination} COMPONENT ${component})
endfunction()

_zarn_install_host_directory(adapter bin)
_zarn_install_host_directory(simulator simulator/bin MTKWimaxSDK zarncm)
install(FILES ${PROJECT_SOURCE_DIR}/docs/zarncm.md DESTINATION simulator/doc COMPONENT simulator)

# ---- Host interface --------------------------------------------------------------------
install(FILES ${PROJECT_SOURCE_DIR}/include/zarnwimax.h DESTINATION include COMPONENT adapter)
install(FILES ${PROJECT_SOURCE_DIR}/docs/using-the-adapter.md ${PROJECT_SOURCE_DIR}/docs/trace.md
  DESTINATION doc COMPONENT adapter)
if(WIN32)
  # The export table as a host sees it: the linker's definition file without
  # the internal names the exports are bound to.  From it other toolchains
  # make an import library of their own.
  file(READ ${CMAKE_BINARY_DIR}/src/zarnwimaxformtk.def _zarn_def)
  string(REGEX REPLACE "=[^\n]*" "" _zarn_def "${_zarn_def}")
  # Written anew only when it changes, so that what is made from it is not.
  file(WRITE ${ZARN_KIT_DIR}/zarnwimaxformtk.def.new
    "; Exports of zarnwimaxformtk.dll ${PROJECT_VERSION}: cdecl functions, bound by name.\n${_zarn_def}")
  configure_file(${ZARN_KIT_DIR}/zarnwimaxformtk.def.new ${ZARN_KIT_DIR}/zarnwimaxformtk.def COPYONLY)
  install(FILES ${ZARN_KIT_DIR}/zarnwimaxformtk.def DESTINATION lib COMPONENT adapter)
  install(FILES $<TARGET_LINKER_FILE:zarnwimaxformtk> DESTINATION lib COMPONENT adapter)

  # The import library in Microsoft's format, for link.exe and lld-link, made
  # from that definition file: every cdecl export under its C symbol
  # (_Name, imported as Name), the decorated one as it is.
  find_program(ZARN_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool PATHS /usr/lib/llvm-14/bin)
  if(NOT ZARN_LLVM_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool is needed for the kit's import library (scripts/setup.sh installs llvm-14)")
  endif()
  set(_zarn_msvc_lib ${ZARN_KIT_DIR}/zarnwimaxformtk.lib)
  add_custom_command(OUTPUT ${_zarn_msvc_lib}
    COMMAND ${ZARN_LLVM_DLLTOOL} -m i386 -d ${ZARN_KIT_DIR}/zarnwimaxformtk.def -l ${_zarn_msvc_lib}
    DEPENDS ${ZARN_KIT_DIR}/zarnwimaxformtk.def
    COMMENT "Making the import library zarnwimaxformtk.lib in Microsoft's format"
    VERBATIM)
  install(FILES ${_zarn_msvc_lib} DESTINATION lib COMPONENT adapter)

  # The header's HTML reference, made by scripts/docs.sh (every Doxygen
  # warning an error), in doc/html/.
  file(GLOB _zarn_export_lists ${PROJECT_SOURCE_DIR}/src/*/exports.list)
  set(_zarn_html ${ZARN_KIT_DIR}/doc/html/index.html)
  add_custom_command(OUTPUT ${_zarn_html}
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/docs.sh ${ZARN_KIT_DIR}/doc
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/docs.sh ${PROJECT_SOURCE_DIR}/docs/Doxyfile
      ${PROJECT_SOURCE_DIR}/include/zarnwimax.h ${PROJECT_SOURCE_DIR}/docs/using-the-adapter.md
      ${_zarn_export_lists}
    COMMENT "Making the header's HTML reference"
    VERBATIM)
  install(DIRECTORY ${ZARN_KIT_DIR}/doc/html DESTINATION doc COMPONENT adapter)

  # The kit's own README at the top, and the example hosts with their Makefile.
  configure_file(${PROJECT_SOURCE_DIR}/kit/README.txt.in ${ZARN_KIT_DIR}/README.txt @ONLY)
  install(FILES ${ZARN_KIT_DIR}/README.txt DESTINATION . COMPONENT adapter)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/minimal_host.c ${PROJECT_SOURCE_DIR}/examples/linked_host.c
    ${PROJECT_SOURCE_DIR}/examples/Makefile DESTINATION examples COMPONENT adapter)
  list(APPEND _zarn_kit_outputs ${_zarn_msvc_lib} ${_zarn_html})
endif()

add_custom_target(zarn_kit ALL DEPENDS ${_zarn_kit_outputs})
