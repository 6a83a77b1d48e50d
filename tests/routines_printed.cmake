# Each printed value comes from the routine that computes it. For each
# routine of NAME/NAME.hpp that returns a std::int32_t and that no other
# routine there, nor another header of the folder, calls, the program is
# built again with that routine's result changed: a copy of main.cpp, beside
# a header that includes the real one with the routine renamed, and defines
# the routine anew around it, with the same parameters. Called with the
# operands that tests/expected.sh's called_with gives it, the routine's
# result has bits 0 and 6 flipped (modarith_change); called with others,
# bits 1 and 7. The program so built must print the changed result where
# printed_by puts the routine's numbers, and the other routines' numbers
# unchanged (tests/routine_printed.sh). A routine that the main flow does
# not print, prints in another's place, calls with other operands, or prints
# through a value made from it (a flag, a bit), fails. Every routine that
# printed_by names must be one that is so changed, and each such routine
# must be named there.
set(modarith_change 65)
set(modarith_other_change 130)
file(READ "${PROJECT_SOURCE_DIR}/tests/expected.sh" expected_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/expected.sh")
# The row of PROGRAM in TABLE of expected.sh, in OUT.
function(modarith_expected_row table program out)
  string(FIND "${expected_text}" "declare -A ${table}=(\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "tests/expected.sh has no table ${table}")
  endif()
  string(SUBSTRING "${expected_text}" ${at} -1 text)
  string(FIND "${text}" "\n)" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  if(NOT text MATCHES "\n  \\[${program}\\]='([^'\n]*)'")
    message(FATAL_ERROR "tests/expected.sh: no ${table} row for ${program}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
foreach(program IN LISTS programs)
  set(header "${PROJECT_SOURCE_DIR}/${program}/${program}.hpp")
  file(READ "${header}" header_text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
  string(REGEX MATCHALL "\n[^\n(]*std::int32_t [a-z_]+\\(" definitions "${header_text}")
  # Each definition's body: its text up to the next definition.
  set(routines)
  set(starts)
  foreach(definition IN LISTS definitions)
    string(REGEX MATCH "([a-z_]+)\\($" routine "${definition}")
    list(APPEND routines ${CMAKE_MATCH_1})
    string(FIND "${header_text}" "${definition}" start)
    list(APPEND starts ${start})
  endforeach()
  string(LENGTH "${header_text}" end)
  list(APPEND starts ${end})
  set(changed ${routines})
  list(LENGTH routines count)
  math(EXPR last "${count} - 1")
  foreach(caller RANGE ${last})
    list(GET starts ${caller} start)
    math(EXPR next "${caller} + 1")
    list(GET starts ${next} stop)
    math(EXPR length "${stop} - ${start}")
    math(EXPR start "${start} + 1")
    math(EXPR length "${length} - 1")
    string(SUBSTRING "${header_text}" ${start} ${length} body)
    string(FIND "${body}" "\n" line_end)  # less the definition's own line
    string(SUBSTRING "${body}" ${line_end} -1 body)
    list(GET routines ${caller} own)
    foreach(routine IN LISTS routines)
      if(NOT routine STREQUAL own AND body MATCHES "[^a-z_]${routine}\\(")
        list(REMOVE_ITEM changed ${routine})
      endif()
    endforeach()
  endforeach()
  # Or that another header of the folder calls (the assembly passes).
  file(GLOB others "${PROJECT_SOURCE_DIR}/${program}/*.hpp")
  list(REMOVE_ITEM others "${header}")
  foreach(other IN LISTS others)
    file(READ "${other}" other_text)
    foreach(routine IN LISTS routines)
      if(other_text MATCHES "[^a-z_]${routine}\\(")
        list(REMOVE_ITEM changed ${routine})
      endif()
    endforeach()
  endforeach()
  if(NOT changed)
    message(FATAL_ERROR "no routine read from ${header}")
  endif()
  # The routines that printed_by names for the program, and the ones changed,
  # are the same.
  modarith_expected_row(printed_by ${program} named)
  string(REGEX REPLACE "[ :]+" ";" named "${named}")
  list(REMOVE_ITEM named "-")
  list(REMOVE_DUPLICATES named)
  list(SORT named)
  set(sorted ${changed})
  list(SORT sorted)
  if(NOT named STREQUAL sorted)
    message(FATAL_ERROR "tests/expected.sh: printed_by names ${named} for ${program}, whose printed "
                        "routines (read from ${header}) are ${sorted}")
  endif()
  modarith_expected_row(called_with ${program} calls)
  foreach(routine IN LISTS changed)
    # Its parameters as the header declares them, each a std::int32_t, and
    # the operands that the main flow gives it.
    if(NOT header_text MATCHES "\n([^\n(]*)std::int32_t ${routine}\\(([^)]*)\\)")
      message(FATAL_ERROR "${header}: no parameters read for ${routine}")
    endif()
    set(declared "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "[ \n]+" " " parameters "${CMAKE_MATCH_2}")
    set(specifier inline)
    if(declared MATCHES "constexpr")
      set(specifier constexpr)
    endif()
    string(STRIP "${parameters}" parameters)
    string(REGEX REPLACE "std::int32_t ([a-z_]+)" "\\1" names "${parameters}")
    if(NOT names MATCHES "^[a-z_]+(, [a-z_]+)*$")
      message(FATAL_ERROR "${header}: ${routine}'s parameters are not all std::int32_t: ${parameters}")
    endif()
    if(NOT " ${calls} " MATCHES " ${routine}\\(([-0-9,]*)\\) ")
      message(FATAL_ERROR "tests/expected.sh: called_with gives ${program}'s ${routine} no operands")
    endif()
    string(REPLACE "," ";" operands "${CMAKE_MATCH_1}")
    string(REPLACE ", " ";" names "${names}")
    list(LENGTH operands given)
    list(LENGTH names taken)
    if(NOT given EQUAL taken)
      message(FATAL_ERROR "tests/expected.sh: called_with gives ${routine} ${given} operands; it takes ${taken}")
    endif()
    set(same)
    foreach(name operand IN ZIP_LISTS names operands)
      list(APPEND same "${name} == ${operand}")
    endforeach()
    list(JOIN same " && " same)
    list(JOIN names ", " arguments)
    # The copy stands in a folder named as the program's own, beside the
    # wrapper, and finds the program's other files there too, so that it
    # cannot tell itself from the program as built.
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/changed/${program}-${routine}/${program}")
    configure_file("${PROJECT_SOURCE_DIR}/${program}/main.cpp" "${dir}/main.cpp" COPYONLY)
    file(CONFIGURE OUTPUT "${dir}/${program}.hpp" CONTENT [=[
// @program@ with @routine@'s result changed: bits 0 and 6 flipped for the
// main flow's operands, bits 1 and 7 for any others.
#pragma once
#include <cstdint>
#define @routine@ @routine@_shipped
#include "@header@"
#undef @routine@
@specifier@ std::int32_t @routine@(@parameters@) {
  const bool main_flow = @same@;
  return @routine@_shipped(@arguments@) ^ (main_flow ? @modarith_change@ : @modarith_other_change@);
}
]=] @ONLY)
    set(target changed_${program}_${routine})
    add_executable(${target} "${dir}/main.cpp")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/${program}")
    # Its __FILE__ names the program's own main.cpp.
    target_compile_options(${target} PRIVATE "-ffile-prefix-map=${dir}=${PROJECT_SOURCE_DIR}/${program}")
    target_link_libraries(${target} PRIVATE project_options)
    add_test(NAME ${program}.printed.${routine}
             COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/routine_printed.sh ${routine} ${program}
                     ${modarith_change} -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
    set_tests_properties(${program}.printed.${routine} PROPERTIES LABELS e2e)
  endforeach()
endforeach()
