# SPDX-License-Identifier: GPL-2.0-or-later
# The built-in song: its text source compiled into the module array the program embeds, and
# into build/data/vornask.hsc so that players and tests can load the same bytes as a file.
set(song_source ${CMAKE_CURRENT_LIST_DIR}/song/vornask_song.txt)
set(song_header ${CMAKE_BINARY_DIR}/generated/data/song_module.h)
set(song_array ${CMAKE_BINARY_DIR}/generated/data/song_module.cpp)
set(song_file ${CMAKE_BINARY_DIR}/data/vornask.hsc)
vornask_compile_data(NAME song TOOL song_compiler
                     INPUTS ${song_source}
                     OUTPUTS ${song_header} ${song_array} ${song_file}
                     ARGS ${song_source} --module ${song_file} --header ${song_header}
                          --source ${song_array} --header-include data/song_module.h
                          --symbol SongModule)
target_sources(vornask_data PRIVATE ${song_array})
