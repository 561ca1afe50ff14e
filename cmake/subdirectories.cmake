# SPDX-License-Identifier: GPL-2.0-or-later
# Adds every direct subfolder of the current folder that has a CMakeLists.txt, in name order,
# so that a new component is one new folder and no shared list has to be edited.
function(vornask_add_all_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND
       EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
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
