# Probes of probe_table(): each row is a table that the helper must read as
# the row says, or fail on with the row's complaint.
#   cmake -DROW=NAME -P probe_table_probe.cmake
# Run with TABLE set, it reads that file (C++, by its name) as a table of the columns "where"
# and "count" (a number) and prints each row's values between brackets.
cmake_minimum_required(VERSION 3.25)
if(DEFINED TABLE)
  include(${CMAKE_CURRENT_LIST_DIR}/probe_table.cmake)
  probe_table(t "${TABLE}" COLUMNS where count MATCH count "^[0-9]+$")
  foreach(name IN LISTS t_names)
    message("[${name}] [${t_${name}_where}] [${t_${name}_count}] [${t_${name}_what}]")
  endforeach()
  return()
endif()

# row(NAME TABLE OUTPUT): the table, and what its reading must print, a
# complaint or the rows as read.
function(row name table output)
  if(NOT name STREQUAL ROW)
    return()
  endif()
  set(file "${CMAKE_CURRENT_BINARY_DIR}/probe_table_probe_${name}.cpp")
  file(WRITE "${file}" "${table}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${file} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE "${file}")
  # A complaint is the one error, the file named first. CMake breaks its
  # lines where it likes.
  if(NOT output MATCHES "^\\[")
    string(REGEX REPLACE "[ \n]+" " " out "${out}")
    string(REGEX MATCHALL "CMake (Error|Warning)" said "${out}")
    if(NOT said STREQUAL "CMake Error")
      message(FATAL_ERROR "FAIL [probe_table ${name}]: not one error, but ${said}: ${out}")
    endif()
    set(output "(message): ${file}${output}")
  endif()
  string(FIND "${out}" "${output}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "FAIL [probe_table ${name}]: status ${status}, and no ${output} in:\n${out}")
  endif()
  if(output MATCHES "^\\[" AND NOT status EQUAL 0)
    message(FATAL_ERROR "FAIL [probe_table ${name}]: status ${status} reading a good table:\n${out}")
  endif()
  if(NOT output MATCHES "^\\[" AND status EQUAL 0)
    message(FATAL_ERROR "FAIL [probe_table ${name}]: status 0 reading a bad table:\n${out}")
  endif()
  message("ok [probe_table ${name}]")
  set(found ON PARENT_SCOPE)
endfunction()

row(read "//   PROBE one | linux | 1 | a fault\n//   PROBE two|any|22|its words\n#   PROBE three | x | 3 | y\n"
    "[one] [linux] [1] [a fault]\n[two] [any] [22] [its words]\n")
row(escapes "//   PROBE one | a \\| b | 3 | \\ x; [y] \\\\ \\ \n" "[one] [a | b] [3] [ x$<SEMICOLON> [y] \\  ]\n")
row(prose "// a line of prose\nint x;\n//   PROBE one | linux | 1 | a fault\n" "[one] [linux] [1] [a fault]\n")
row(wrapped "//   PROBE one | linux | 1 | a\n// fault PROBE two | linux | 2 | b\n" ":2: PROBE is a row's first word")
row(columns "//   PROBE one | linux | a fault\n" ":1: a row has 3 columns, not 4")
row(more-columns "//   PROBE one | linux | 1 | 2 | a fault\n" ":1: a row has 5 columns, not 4")
row(name "//   PROBE One | linux | 1 | a fault\n" ":1: \"One\" is no row's name")
row(twice "//   PROBE one | linux | 1 | a\n//   PROBE one | any | 2 | b\n" ":2: a second row named one")
row(empty "//   PROBE one |  | 1 | a fault\n" ":1: the row one has no where")
row(no-what "//   PROBE one | linux | 1 | \n" ":1: the row one has no what")
row(match "//   PROBE one | linux | x1 | a fault\n" ":1: the row one's count \"x1\" does not match")
row(none "// no rows at all\n" ": no row read from its probe table")
if(NOT found)
  message(FATAL_ERROR "FAIL [probe_table ${ROW}]: no such row")
endif()
