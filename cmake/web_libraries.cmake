# SPDX-License-Identifier: GPL-2.0-or-later
# The libraries of the web build, compiled for WebAssembly from Debian's source packages (unpacked
# by scripts/web-build): AdPlug's HSC player and Nuked OPL core with libbinio, and libpng with
# zlib. Each gets the target name the native build takes from pkg-config or find_package, so that
# the folders that use them stay as they are.
foreach(source_variable VORNASK_ADPLUG_SOURCE VORNASK_BINIO_SOURCE VORNASK_ZLIB_SOURCE
                        VORNASK_PNG_SOURCE)
  if(NOT IS_DIRECTORY "${${source_variable}}")
    message(FATAL_ERROR "${source_variable} must name an unpacked source package "
                        "(scripts/web-build fetches them)")
  endif()
endforeach()
set(web_include ${CMAKE_BINARY_DIR}/web_include)

# libbinio: its header is made from a template, with the values of Debian's own build. The
# sources use `register`, which C++17 removed.
set(ENABLE_STRING 1)
set(ENABLE_IOSTREAM 1)
set(ISO_STDLIB 1)
set(WITH_MATH 1)
set(TYPE_INT "long long")
set(TYPE_FLOAT "long double")
configure_file(${VORNASK_BINIO_SOURCE}/src/binio.h.in ${web_include}/binio.h @ONLY)
add_library(vornask_web_binio STATIC
            ${VORNASK_BINIO_SOURCE}/src/binio.cpp ${VORNASK_BINIO_SOURCE}/src/binstr.cpp
            ${VORNASK_BINIO_SOURCE}/src/binfile.cpp ${VORNASK_BINIO_SOURCE}/src/binwrap.cpp)
target_include_directories(vornask_web_binio SYSTEM PUBLIC ${web_include}
                           ${VORNASK_BINIO_SOURCE}/src)
set_target_properties(vornask_web_binio PROPERTIES CXX_STANDARD 14)
target_compile_options(vornask_web_binio PRIVATE -w)

# AdPlug: only the HSC player, its base classes and the Nuked core; all of it would double the
# .wasm. Its headers are reached as <adplug/...>, as Debian installs them.
file(GLOB adplug_headers ${VORNASK_ADPLUG_SOURCE}/src/*.h)
file(COPY ${adplug_headers} DESTINATION ${web_include}/adplug)
set(adplug_files hsc.cpp player.cpp fprovide.cpp nemuopl.cpp nukedopl.c debug.c database.cpp)
list(TRANSFORM adplug_files PREPEND ${VORNASK_ADPLUG_SOURCE}/src/)
add_library(vornask_web_adplug STATIC ${adplug_files}
            ${CMAKE_SOURCE_DIR}/cmake/web/adplug_database.cpp)
target_include_directories(vornask_web_adplug SYSTEM PUBLIC ${web_include}/adplug)
target_compile_definitions(vornask_web_adplug PRIVATE stricmp=strcasecmp)
target_compile_options(vornask_web_adplug PRIVATE -w)
target_link_libraries(vornask_web_adplug PUBLIC vornask_web_binio)
add_library(PkgConfig::ADPLUG ALIAS vornask_web_adplug)

# zlib and libpng, for the screenshots. libpng's configuration header is its own prebuilt one.
file(GLOB zlib_files ${VORNASK_ZLIB_SOURCE}/*.c)
add_library(vornask_web_zlib STATIC ${zlib_files})
target_include_directories(vornask_web_zlib SYSTEM PUBLIC ${VORNASK_ZLIB_SOURCE})
target_compile_definitions(vornask_web_zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
target_compile_options(vornask_web_zlib PRIVATE -w)
configure_file(${VORNASK_PNG_SOURCE}/scripts/pnglibconf.h.prebuilt ${web_include}/png/pnglibconf.h
               COPYONLY)
set(png_files png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c
              pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
list(TRANSFORM png_files PREPEND ${VORNASK_PNG_SOURCE}/)
add_library(vornask_web_png STATIC ${png_files})
target_include_directories(vornask_web_png SYSTEM PUBLIC ${VORNASK_PNG_SOURCE} ${web_include}/png)
target_compile_definitions(vornask_web_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_POWERPC_VSX_OPT=0
                           PNG_INTEL_SSE_OPT=0 PNG_MIPS_MSA_OPT=0)
target_compile_options(vornask_web_png PRIVATE -w)
target_link_libraries(vornask_web_png PUBLIC vornask_web_zlib)
add_library(PNG::PNG ALIAS vornask_web_png)
