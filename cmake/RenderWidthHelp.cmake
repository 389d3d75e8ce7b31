# Renders the help files of the width-named modules, one template a pair:
# src/modules/templates/STEM_width.m.in gives src/modules/STEMWIDTH.m for
# both widths of the pair, each module of which functions.txt must list. The
# rendered files stay committed, since build_mex and the package take them as
# they are.
#
#   cmake -DSOURCE_DIR=<tree> -DMODE=check -P RenderWidthHelp.cmake
#       fails where a committed help file differs from its rendering
#   cmake -DSOURCE_DIR=<tree> -DMODE=update -P RenderWidthHelp.cmake
#       rewrites the help files that differ
include("${CMAKE_CURRENT_LIST_DIR}/TripackFunctions.cmake")
tripack_read_functions("${SOURCE_DIR}")
set(modules "${SOURCE_DIR}/src/modules")

# The widths of a pair, and the class each works on.
set(widths 32 64)
set(class_of_32 single)
set(class_of_64 double)

# VALUE of CLASS as the help files' tests write it: bare for double, the
# class of a literal, cast otherwise, with SPACE before the parenthesis.
function(tripack_literal out class value space)
  if(class STREQUAL "double")
    set(${out} "${value}" PARENT_SCOPE)
  else()
    set(${out} "${class}${space}(${value})" PARENT_SCOPE)
  endif()
endfunction()

# TEMPLATE rendered for WIDTH, OTHER_WIDTH being the width of the pair's
# other module.
function(tripack_render out template width other_width)
  set(WIDTH "${width}")
  set(OTHER_WIDTH "${other_width}")
  set(CLASS "${class_of_${width}}")
  tripack_literal(ONE "${CLASS}" 1 " ")
  tripack_literal(ONE_UNSPACED "${CLASS}" 1 "")
  tripack_literal(OTHER_ONE "${class_of_${other_width}}" 1 " ")
  tripack_literal(MAGIC "${CLASS}" "magic(4)" "")
  if(CLASS STREQUAL "double")
    set(CAST "")
  else()
    set(CAST "${CLASS} ")
  endif()
  file(READ "${template}" text)
  string(CONFIGURE "${text}" text @ONLY)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB templates "${modules}/templates/*_width.m.in")
if(NOT templates)
  message(FATAL_ERROR "expected templates in ${modules}/templates, got none")
endif()
set(differing "")
foreach(template IN LISTS templates)
  get_filename_component(stem "${template}" NAME)
  string(REGEX REPLACE "_width\\.m\\.in$" "" stem "${stem}")
  foreach(width IN LISTS widths)
    list(FIND TRIPACK_GATEWAYS "${stem}${width}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "expected functions.txt to list ${stem}${width}, the module of ${template}")
    endif()
    set(other_width "${widths}")
    list(REMOVE_ITEM other_width "${width}")
    tripack_render(rendered "${template}" ${width} ${other_width})
    set(help_file "${modules}/${stem}${width}.m")
    set(committed "")
    if(EXISTS "${help_file}")
      file(READ "${help_file}" committed)
    endif()
    if(NOT committed STREQUAL rendered)
      list(APPEND differing "${help_file}")
      if(MODE STREQUAL "update")
        file(WRITE "${help_file}" "${rendered}")
        message("rewrote ${help_file} from ${template}")
      endif()
    endif()
  endforeach()
endforeach()

if(differing AND NOT MODE STREQUAL "update")
  list(JOIN differing "\n  " differing)
  message(FATAL_ERROR "expected each width-named help file to be its template's rendering, but these differ:\n"
    "  ${differing}\n"
    "Edit the template in ${modules}/templates, then rewrite the help files with\n"
    "  cmake -DSOURCE_DIR=${SOURCE_DIR} -DMODE=update -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
