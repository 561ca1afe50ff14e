# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the self-contained page: index.html with its two scripts written into it, the machine's
# being the one that carries its .wasm inside. Run as cmake -P with PAGE, PAGE_SCRIPT,
# MACHINE_SCRIPT and OUTPUT.
file(READ ${PAGE} page)
file(READ ${PAGE_SCRIPT} page_script)
file(READ ${MACHINE_SCRIPT} machine_script)
foreach(script page_script machine_script)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds </script and cannot be written into the page")
  endif()
endforeach()
set(machine_tag "<script src=\"vornask-machine.js\"></script>")
set(page_tag "<script src=\"vornask.js\"></script>")
foreach(tag machine_tag page_tag)
  string(FIND "${page}" "${${tag}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${${tag}}")
  endif()
endforeach()
string(REPLACE "${machine_tag}" "<script>\n${machine_script}\n</script>" page "${page}")
string(REPLACE "${page_tag}" "<script>\n${page_script}\n</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
