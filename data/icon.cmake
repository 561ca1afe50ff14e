# SPDX-License-Identifier: GPL-2.0-or-later
# The icon: shapes in icon/ painted into the window's WindowIcon array and the desktop's PNG
# files in hicolor's sizes (build/data/icon/vornask-SIZE.png), which the install takes.
set(icon_source ${CMAKE_CURRENT_SOURCE_DIR}/icon/vornask_icon.txt)
set(icon_code ${CMAKE_BINARY_DIR}/generated/data/window_icon.h
              ${CMAKE_BINARY_DIR}/generated/data/window_icon.cpp)
set(VORNASK_ICON_SIZES 48 128 256 CACHE INTERNAL "The icon's installed sizes in pixels")
set(icon_png_arguments)
set(icon_pngs)
foreach(size IN LISTS VORNASK_ICON_SIZES)
  list(APPEND icon_pngs ${CMAKE_BINARY_DIR}/data/icon/vornask-${size}.png)
  list(APPEND icon_png_arguments --png ${size} ${CMAKE_BINARY_DIR}/data/icon/vornask-${size}.png)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/data/icon)
vornask_compile_data(NAME icon TOOL icon_compiler
                     INPUTS ${icon_source}
                     OUTPUTS ${icon_code} ${icon_pngs}
                     ARGS ${icon_source} ${icon_png_arguments}
                          --code 64 ${icon_code} data/window_icon.h)
target_sources(vornask_data PRIVATE ${icon_code})
