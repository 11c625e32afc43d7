# Writes OUTPUT, a C++ source that defines the function NAME (in namespace report) returning the
# bytes of INPUT as a std::string_view: how the report's page code and the vendored drawing
# library become part of the library, so that the program needs no file of its own at run time.
# Refuses an input that could end the <script> or <style> element it is inlined into.
file(READ "${INPUT}" text)
string(TOLOWER "${text}" lowered)
foreach(closing IN ITEMS "</script" "</style" "<!--")
  string(FIND "${lowered}" "${closing}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds \"${closing}\", which would end the element it is inlined into")
  endif()
endforeach()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT} by report/embed.cmake at build time; do not edit.\n"
"#include <string_view>\n"
"namespace report {\n"
"namespace {\n"
"const char bytes[${size} + 1] = {\n${bytes}0};\n"
"}  // namespace\n"
"std::string_view ${NAME}() { return {bytes, ${size}}; }\n"
"}  // namespace report\n")
