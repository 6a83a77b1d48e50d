# Each printed value comes from the routine that computes it. For each
# routine of NAME/NAME.hpp that returns a std::int32_t and that no other
# routine there, nor another header of the folder, calls, the program is
# built again with that routine's result changed (bits 0 and 6 flipped): a
# copy of main.cpp, beside a header that includes the real one with the
# routine renamed, and defines the routine anew around it. The program so
# built must print the changed result where tests/expected.sh's printed_by
# puts the routine's numbers, and the other routines' numbers unchanged
# (tests/routine_printed.sh). A routine that the main flow does not print,
# prints in another's place, or prints through a value made from it (a
# flag, a bit), fails. Every routine that printed_by names must be one that
# is so changed, and each such routine must be named there.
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
  file(READ "${PROJECT_SOURCE_DIR}/tests/expected.sh" expected_text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/expected.sh")
  string(FIND "${expected_text}" "declare -A printed_by=(\n" at)
  string(SUBSTRING "${expected_text}" ${at} -1 expected_text)
  if(at EQUAL -1 OR NOT expected_text MATCHES "\n  \\[${program}\\]='([^'\n]*)'")
    message(FATAL_ERROR "tests/expected.sh: no printed_by row for ${program}")
  endif()
  string(REGEX REPLACE "[ :]+" ";" named "${CMAKE_MATCH_1}")
  list(REMOVE_ITEM named "-")
  list(REMOVE_DUPLICATES named)
  list(SORT named)
  set(sorted ${changed})
  list(SORT sorted)
  if(NOT named STREQUAL sorted)
    message(FATAL_ERROR "tests/expected.sh: printed_by names ${named} for ${program}, whose printed "
                        "routines (read from ${header}) are ${sorted}")
  endif()
  foreach(routine IN LISTS changed)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/changed/${program}-${routine}")
    configure_file("${PROJECT_SOURCE_DIR}/${program}/main.cpp" "${dir}/main.cpp" COPYONLY)
    file(CONFIGURE OUTPUT "${dir}/${program}.hpp" CONTENT [=[
// @program@ with @routine@'s result changed: bits 0 and 6 flipped.
#pragma once
#include <cstdint>
#define @routine@ @routine@_shipped
#include "@header@"
#undef @routine@
template <typename... Operands>
constexpr std::int32_t @routine@(Operands... operands) {
  return @routine@_shipped(operands...) ^ 65;
}
]=] @ONLY)
    set(target changed_${program}_${routine})
    add_executable(${target} "${dir}/main.cpp")
    target_link_libraries(${target} PRIVATE project_options)
    add_test(NAME ${program}.printed.${routine}
             COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/routine_printed.sh ${routine} ${program}
                     -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
    set_tests_properties(${program}.printed.${routine} PROPERTIES LABELS e2e)
  endforeach()
endforeach()
