# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the page's script, vornask.js, from its parts in their order, in one function so that
# nothing of it is global but window.vornask. Run as cmake -P with PARTS (comma-separated paths,
# each part declared before the parts that use it) and OUTPUT.
string(REPLACE "," ";" parts "${PARTS}")
set(script "// SPDX-License-Identifier: GPL-2.0-or-later\n// The VORNASK page's script, joined from host/web/page/parts by the build.\n")
string(APPEND script "'use strict';\n\n(() => {\n")
foreach(part IN LISTS parts)
  if(NOT EXISTS ${part})
    message(FATAL_ERROR "no page script part ${part}")
  endif()
  file(READ ${part} text)
  get_filename_component(name ${part} NAME)
  string(APPEND script "\n// ---- ${name}\n${text}")
endforeach()
string(APPEND script "})();\n")
file(WRITE ${OUTPUT} "${script}")
