# SPDX-License-Identifier: GPL-2.0-or-later
# `cpack -G DEB` in a build folder: vornask_VERSION_ARCH.deb with what `cmake --install` puts
# under /usr, a machine-readable copyright file in place of LICENSE, and the package's
# dependencies worked out from the programs' shared libraries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the VORNASK developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "release intro with its music and NFO, on a virtual PC")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "VORNASK is a 1990s DOS release intro, rewritten exactly as its DOS program
behaves and run on a small virtual PC with a VGA adapter and an AdLib sound
card: a plasma with its title and song, the release's NFO file scrolled by,
and the greetings.
.
The package holds the window program (vornask), which plays it with its
sound and keys, and the headless recorder (vornask-record), which runs it
faster than real time and writes PNG shots, WAV sound, videos through ffmpeg
and dumps of the machine's state.")
set(VORNASK_PACKAGE_MAINTAINER "VORNASK developers <vornask@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORNASK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cpack's dependency search tells the programs by `file`; said now, not as cpack's bare error.
find_program(VORNASK_FILE_PROGRAM file)
if(NOT VORNASK_FILE_PROGRAM)
  message(STATUS "cpack -G DEB needs the program file (Debian's file; scripts/setup installs it)")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)  # the recorder's --video runs it
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The desktop entry is written with the prefix's paths: the package is installed into a staging
# DESTDIR under the real prefix, not into a prefix inside the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/package_doc_files.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/debian/package_doc_files.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/debian/package_doc_files.cmake)
include(CPack)
