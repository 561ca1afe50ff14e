# SPDX-License-Identifier: GPL-2.0-or-later
# Adds every direct subfolder of the current folder that has a CMakeLists.txt, in name order,
# so that a new component is one new folder and no shared list has to be edited.
# CONFIGURE_DEPENDS: a folder's CMakeLists.txt added or removed reconfigures at the next build.
function(vornask_add_all_subdirectories)
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(child ${list_file} DIRECTORY)
    add_subdirectory(${child})
  endforeach()
endfunction()

# Compiles a readable data source into a C++ source file with a build-time tool.
# vornask_compile_data(NAME title_font TOOL glyph_font_compiler INPUTS a.txt ARGS ...)
# The tool is run as: TOOL ARGS... ; it must write OUTPUTS.
function(vornask_compile_data)
  cmake_parse_arguments(ARG "" "NAME;TOOL" "INPUTS;OUTPUTS;ARGS" ${ARGN})
  add_custom_command(OUTPUT ${ARG_OUTPUTS}
                     COMMAND ${ARG_TOOL} ${ARG_ARGS}
                     DEPENDS ${ARG_TOOL} ${ARG_INPUTS}
                     COMMENT "Compiling ${ARG_NAME}"
                     VERBATIM)
endfunction()
