# SPDX-License-Identifier: GPL-2.0-or-later
# The settings of the web build (emscripten): C++ exceptions as JavaScript exceptions, which the
# machine's run needs (a program's exit is one) and which work with ASYNCIFY; the libraries from
# Debian's source packages; the data tools of a native build.
if(NOT VORNASK_NATIVE_TOOLS OR NOT EXISTS "${VORNASK_NATIVE_TOOLS}")
  message(FATAL_ERROR "VORNASK_NATIVE_TOOLS must name vornask_data_tools.cmake of a native build "
                      "(scripts/web-build makes one)")
endif()
include(${VORNASK_NATIVE_TOOLS})
add_compile_options(-fexceptions -msimd128)
add_link_options(-fexceptions)
# As the native Release build: the program reaches the machine through small calls that only
# link-time inlining folds away (CMake knows no IPO for emscripten, so it is asked for here).
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
include(cmake/web_libraries.cmake)
# emcc runs its JavaScript tools under node at the link, and they need Debian's node modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
