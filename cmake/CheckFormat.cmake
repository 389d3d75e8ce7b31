# Checks that the C++ sources follow .clang-format, as clang-format 14 (the
# one of Debian 12) formats them: cmake -DCLANG_FORMAT=<program> -P
# CheckFormat.cmake FILE... Prints a line that the test takes as "skipped"
# when the program is missing; fails, naming the files, when one differs.
set(files "")
set(after_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 1 ${last})
  set(argument "${CMAKE_ARGV${index}}")
  if(after_script)
    list(APPEND files "${argument}")
  elseif(argument STREQUAL "-P")
    set(after_script TRUE)
  endif()
endforeach()
list(FILTER files EXCLUDE REGEX "CheckFormat\\.cmake$")

if(NOT CLANG_FORMAT)
  message("format check skipped: clang-format-14 was not found (Debian package clang-format-14)")
  return()
endif()
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${files} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "expected every C++ source to follow .clang-format, but clang-format found some that do not "
                      "(status ${status}); clang-format-14 -i FILE... rewrites them")
endif()
