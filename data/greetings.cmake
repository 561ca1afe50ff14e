# SPDX-License-Identifier: GPL-2.0-or-later
# The greetings screen's logo and greetings: greetings/greetings.txt compiled into GreetingsText,
# and a picture of the screen drawn from the compiled rows (data/greetings_preview.png) to look at.
set(greetings_source ${CMAKE_CURRENT_SOURCE_DIR}/greetings/greetings.txt)
set(greetings_outputs ${CMAKE_BINARY_DIR}/generated/data/greetings_text.h
                      ${CMAKE_BINARY_DIR}/generated/data/greetings_text.cpp)
vornask_compile_data(NAME greetings_text TOOL greetings_compiler
                     INPUTS ${greetings_source}
                     OUTPUTS ${greetings_outputs}
                     ARGS ${greetings_source} ${greetings_outputs})
target_sources(vornask_data PRIVATE ${greetings_outputs})

set(greetings_preview_png ${CMAKE_CURRENT_BINARY_DIR}/greetings_preview.png)
vornask_compile_data(NAME greetings_preview TOOL greetings_preview
                     OUTPUTS ${greetings_preview_png}
                     ARGS ${greetings_preview_png})
add_custom_target(greetings_preview_png ALL DEPENDS ${greetings_preview_png})
