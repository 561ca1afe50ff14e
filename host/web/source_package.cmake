# SPDX-License-Identifier: GPL-2.0-or-later
# The page's source beside it, as the GPL asks of a page that runs compiled code: the tracked
# files of the checkout as they are now, changes not yet committed included, as a .tar.gz with
# every path under PREFIX/. Run as cmake -P with SOURCE_DIR, OUTPUT and PREFIX.
find_program(GIT git)
if(GIT)
  # A commit of the working tree that touches neither the branch nor the stash; empty when the
  # tree is as committed.
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} stash create RESULT_VARIABLE status
                  OUTPUT_VARIABLE tree OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0)
    if(tree STREQUAL "")
      set(tree HEAD)
    endif()
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} archive --format=tar.gz --prefix=${PREFIX}/
                            -o ${OUTPUT} ${tree}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "git archive could not write ${OUTPUT}")
    endif()
    return()
  endif()
endif()
# Not a checkout (an unpacked source package, say): the source folder as it is, without builds.
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(FILTER entries EXCLUDE REGEX "^(build|\\.)")
file(MAKE_DIRECTORY ${OUTPUT}.d)
file(REMOVE_RECURSE ${OUTPUT}.d/${PREFIX})
file(MAKE_DIRECTORY ${OUTPUT}.d/${PREFIX})
foreach(entry ${entries})
  file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${OUTPUT}.d/${PREFIX})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${OUTPUT} ${PREFIX}
                WORKING_DIRECTORY ${OUTPUT}.d RESULT_VARIABLE status)
file(REMOVE_RECURSE ${OUTPUT}.d)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${OUTPUT}")
endif()
