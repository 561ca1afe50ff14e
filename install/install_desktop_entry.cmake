# SPDX-License-Identifier: GPL-2.0-or-later
# Run by `cmake --install`: writes the desktop entry with the install prefix's full paths in its
# Exec line, each path quoted where it must be, into DESTDIR/PREFIX/share/applications.
function(vornask_exec_argument path result)
  # Reserved characters put the argument in double quotes, in which " ` $ \ take a backslash;
  # the value's own escaping then doubles every backslash, and a field code's % is doubled.
  if(path MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`%]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${path}")
    set(path "\"${quoted}\"")
  endif()
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  set(${result} "${path}" PARENT_SCOPE)
endfunction()

if(IS_ABSOLUTE "${VORNASK_BINDIR}")
  set(program "${VORNASK_BINDIR}/vornask")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${VORNASK_BINDIR}/vornask")
endif()
if(IS_ABSOLUTE "${VORNASK_DATADIR}")
  set(datadir "${VORNASK_DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${VORNASK_DATADIR}")
endif()
vornask_exec_argument("${program}" VORNASK_EXEC_PROGRAM)
vornask_exec_argument("${datadir}/vornask" VORNASK_EXEC_FOLDER)
set(entry "$ENV{DESTDIR}${datadir}/applications/vornask.desktop")
configure_file("${VORNASK_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
message(STATUS "Installing: ${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
