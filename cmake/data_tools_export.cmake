# The data tools by name, in a file that a cross build of this tree (the web host's) includes to
# run them from this build; `vornask_data_tools` builds just them.
set(vornask_data_tools charset_compiler glyph_font_compiler greetings_compiler greetings_preview
                       icon_compiler nfo_encoder rom_font_builder song_compiler)
add_custom_target(vornask_data_tools)
add_dependencies(vornask_data_tools ${vornask_data_tools})
export(TARGETS ${vornask_data_tools} FILE ${CMAKE_BINARY_DIR}/vornask_data_tools.cmake)
