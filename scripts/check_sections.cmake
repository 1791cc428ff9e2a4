# Checks the section convention of the sources: a file's index (the "// [SECTION] name" lines of its
# opening comment) lists exactly the "// [SECTION] name" marks of its body, in order.
# cmake -DROOT=<source tree> -P check_sections.cmake
file(GLOB_RECURSE files ${ROOT}/engine/*.cpp ${ROOT}/engine/*.h ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h
     ${ROOT}/game/*.cpp ${ROOT}/game/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
     ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
set(failures 0)
foreach(f ${files})
  file(READ ${f} text)
  if(NOT text MATCHES "// \\[SECTION\\] ")
    continue()
  endif()
  # The opening comment is everything before the first line that is not a comment.
  string(REGEX MATCH "^(//[^\n]*\n)*" banner "${text}")
  string(LENGTH "${banner}" n)
  string(SUBSTRING "${text}" ${n} -1 body)
  string(REGEX MATCHALL "// \\[SECTION\\] [^\n]*" index "${banner}")
  string(REGEX MATCHALL "// \\[SECTION\\] [^\n]*" sections "${body}")
  if(NOT index STREQUAL sections)
    file(RELATIVE_PATH rel ${ROOT} ${f})
    string(REPLACE ";" "\n  " index_text "${index}")
    string(REPLACE ";" "\n  " sections_text "${sections}")
    message("${rel}: the index does not match the sections\n index:\n  ${index_text}\n sections:\n  ${sections_text}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} file(s) with an index that differs from their sections")
endif()
