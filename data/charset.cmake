# SPDX-License-Identifier: GPL-2.0-or-later
# The built-in text-mode character set: text art compiled into the CharSet8x16 array, the raw
# CHARSET.BIN and a contact sheet to look at (build/data/charset8x16.png).
set(charset_art ${CMAKE_CURRENT_SOURCE_DIR}/charset/charset8x16.txt)
set(charset_sources ${CMAKE_BINARY_DIR}/generated/data/charset8x16.h
                    ${CMAKE_BINARY_DIR}/generated/data/charset8x16.cpp)
set(charset_files ${CMAKE_BINARY_DIR}/data/CHARSET.BIN ${CMAKE_BINARY_DIR}/data/charset8x16.png)
vornask_compile_data(NAME charset8x16 TOOL charset_compiler
                     INPUTS ${charset_art}
                     OUTPUTS ${charset_sources} ${charset_files}
                     ARGS ${charset_art} ${charset_sources} ${charset_files})
target_sources(vornask_data PRIVATE ${charset_sources})
