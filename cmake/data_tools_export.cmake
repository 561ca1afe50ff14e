# SPDX-License-Identifier: GPL-2.0-or-later
# The data tools (every program under tools/), in a file that a cross build of this tree (the web
# host's) includes to run them from this build; `vornask_data_tools` builds just them.
function(vornask_executables_under directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(subdirectory IN LISTS subdirectories)
    vornask_executables_under(${subdirectory} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

vornask_executables_under(${CMAKE_SOURCE_DIR}/tools vornask_data_tools)
add_custom_target(vornask_data_tools)
add_dependencies(vornask_data_tools ${vornask_data_tools})
export(TARGETS ${vornask_data_tools} FILE ${CMAKE_BINARY_DIR}/vornask_data_tools.cmake)
