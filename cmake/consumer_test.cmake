# Installs the build tree into a fresh prefix, then configures, builds and runs the example
# consumer program against the installed package, as another project would: with CMake's
# find_package, and with the compiler CXX and pkg-config's flags, from a copy of the prefix moved
# elsewhere:
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DVERSION=...
#         -P consumer_test.cmake
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR CXX VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

run_step(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(file bin/korvex bin/tarnic bin/ranlo include/korvex/velmo.hpp include/korvex/dorvane.hpp
             include/korvex/lookup3.hpp share/doc/korvex/LICENSE share/doc/korvex/CITATION.cff)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "the installation lacks ${file}")
  endif()
endforeach()
# The citation file names the version installed.
file(STRINGS "${prefix}/share/doc/korvex/CITATION.cff" cited REGEX "^version: ")
if(NOT cited STREQUAL "version: \"${VERSION}\"")
  message(FATAL_ERROR "CITATION.cff says ${cited}, the project is version ${VERSION}")
endif()
# The headers are in their own folder, not loose in include/.
file(GLOB loose "${prefix}/include/*.hpp")
if(loose)
  message(FATAL_ERROR "headers installed outside include/korvex: ${loose}")
endif()
run_step(${CMAKE_COMMAND} -S "${SOURCE_DIR}/examples/consumer" -B "${WORK_DIR}/build"
         -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run_step(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
run_step("${WORK_DIR}/build/consumer")
message(STATUS "consumer output:\n${step_output}")

# pkg-config, from the prefix moved to another folder: the file finds the tree from its own place.
file(GLOB pc_files "${prefix}/lib*/pkgconfig/korvex.pc" "${prefix}/lib/*/pkgconfig/korvex.pc")
if(NOT pc_files)
  message(FATAL_ERROR "the installation lacks lib/pkgconfig/korvex.pc")
endif()
list(GET pc_files 0 pc_file)
file(RELATIVE_PATH pc_inside "${prefix}" "${pc_file}")
get_filename_component(pc_folder "${pc_inside}" DIRECTORY)
set(moved "${WORK_DIR}/moved")
file(RENAME "${prefix}" "${moved}")
set(ENV{PKG_CONFIG_PATH} "${moved}/${pc_folder}")
run_step(pkg-config --cflags --libs korvex)
string(STRIP "${step_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run_step("${CXX}" -std=c++20 "${SOURCE_DIR}/examples/consumer/main.cpp" ${flags}
         -o "${WORK_DIR}/pkg-config-consumer")
run_step("${WORK_DIR}/pkg-config-consumer")
message(STATUS "pkg-config consumer output:\n${step_output}")
