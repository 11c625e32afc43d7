# Man pages made with help2man from each program's own --help and --version, so that a page and
# the help it documents cannot differ. A program enters korvex_man_pages (as "target|one-line
# description") once its --help and --version follow the conventions help2man reads.
option(KORVEX_MAN_PAGES "Make the programs' man pages with help2man" ON)
find_program(KORVEX_HELP2MAN help2man)
set(korvex_man_pages
    "korvex|maximal (mu, gamma)-quasi-cliques around query vertices of a graph"
    "tarnic|report the quasi-cliques of a korvex output file that another one contains"
    "ranlo|turn a labelled edge list into a numbered graph file and a key file")
if(KORVEX_MAN_PAGES AND KORVEX_HELP2MAN)
  set(korvex_man_files "")
  foreach(entry IN LISTS korvex_man_pages)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 program)
    list(GET fields 1 summary)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND ${KORVEX_HELP2MAN} --no-info --name=${summary} --output=${page}
                               $<TARGET_FILE:${program}>
                       DEPENDS ${program}
                       COMMENT "Man page of ${program}"
                       VERBATIM)
    list(APPEND korvex_man_files ${page})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${korvex_man_files})
  install(FILES ${korvex_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
elseif(KORVEX_MAN_PAGES)
  message(STATUS "help2man not found (Debian: help2man): no man pages")
endif()
