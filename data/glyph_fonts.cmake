# SPDX-License-Identifier: GPL-2.0-or-later
# The intro's two glyph fonts: text art in glyph_fonts/ compiled into the TitleFont and
# MessageFont arrays, with the blobs and a contact sheet PNG left in the build tree for inspection.
set(glyph_fonts_source_dir ${CMAKE_CURRENT_SOURCE_DIR}/glyph_fonts)
set(glyph_fonts_generated_dir ${CMAKE_BINARY_DIR}/generated)
set(glyph_fonts_code
  ${glyph_fonts_generated_dir}/data/title_font.h
  ${glyph_fonts_generated_dir}/data/title_font.cpp
  ${glyph_fonts_generated_dir}/data/message_font.h
  ${glyph_fonts_generated_dir}/data/message_font.cpp)
vornask_compile_data(
  NAME glyph_fonts
  TOOL glyph_font_compiler
  INPUTS ${glyph_fonts_source_dir}/title_font.txt ${glyph_fonts_source_dir}/message_font.txt
  OUTPUTS ${glyph_fonts_code}
          ${CMAKE_CURRENT_BINARY_DIR}/TITLE.FNT
          ${CMAKE_CURRENT_BINARY_DIR}/MESSAGE.FNT
          ${CMAKE_CURRENT_BINARY_DIR}/glyph_fonts.png
  ARGS --generated-dir ${glyph_fonts_generated_dir}
       --source ${glyph_fonts_source_dir}/title_font.txt --array TitleFont
       --code data/title_font --blob ${CMAKE_CURRENT_BINARY_DIR}/TITLE.FNT
       --source ${glyph_fonts_source_dir}/message_font.txt --array MessageFont
       --code data/message_font --blob ${CMAKE_CURRENT_BINARY_DIR}/MESSAGE.FNT
       --contact-sheet ${CMAKE_CURRENT_BINARY_DIR}/glyph_fonts.png)
target_sources(vornask_data PRIVATE
  ${glyph_fonts_generated_dir}/data/title_font.cpp
  ${glyph_fonts_generated_dir}/data/message_font.cpp)
