# Fails when a program or module of the build holds an empty or relative entry in its run path
# (RUNPATH or RPATH): the loader reads such an entry from the directory the program is started in,
# so that a library someone placed there would be loaded, and its code run, in place of the
# system's.
#   cmake -DREADELF=<readelf> -DFILES=<file;...> -P run_paths_test.cmake
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read ${file}")
  endif()
  string(REGEX MATCHALL "Library (runpath|rpath): \\[[^]]*\\]" paths "${dynamic}")
  foreach(path IN LISTS paths)
    string(REGEX REPLACE "^Library (runpath|rpath): \\[(.*)\\]$" "\\2" value "${path}")
    # Every entry absolute (or relative to the program's own folder), none empty.
    if(NOT value MATCHES "^(/|\\$ORIGIN)[^:]*(:(/|\\$ORIGIN)[^:]*)*$")
      message(FATAL_ERROR "${file}: run path \"${value}\" has an empty or relative entry")
    endif()
  endforeach()
  message(STATUS "${file}: ${paths}")
endforeach()
