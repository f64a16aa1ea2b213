# Builds of the same sources give the same bytes wherever they are built.
#
# No build path reaches a binary: source and build directory are mapped to
# fixed names in debug information, __FILE__ and assertion texts (the build
# directory last, as it may lie inside the source directory and GCC applies
# the last matching map).  The PE image carries no link time stamp, and static
# archives are written in deterministic mode (no member dates, owners or
# modes).
add_compile_options(
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
  "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
foreach(_lang C CXX)
  set(CMAKE_${_lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${_lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${_lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
