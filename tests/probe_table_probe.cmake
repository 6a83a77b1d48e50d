# Probes of probe_table(): each row is a table that the helper must read as
# the row says, or fail on with the row's complaint.
#   cmake -DROW=NAME -P probe_table_probe.cmake
# Run with TABLE set, it reads that file (C++, by its name) as a table of
# the columns "where" (lower-case letters) and "count" (a number), and
# prints each row's values between brackets. CALL=odd gives MATCH a column
# with no pattern, CALL=unknown a pattern for no column.
cmake_minimum_required(VERSION 3.25)
if(DEFINED TABLE)
  include(${CMAKE_CURRENT_LIST_DIR}/probe_table.cmake)
  if(CALL STREQUAL "odd")
    probe_table(t "${TABLE}" COLUMNS where count MATCH count)
  elseif(CALL STREQUAL "unknown")
    probe_table(t "${TABLE}" COLUMNS where count MATCH counts "^[0-9]+$")
  else()
    probe_table(t "${TABLE}" COLUMNS where count MATCH count "^[0-9]+$" MATCH where "^[a-z]+$")
  endif()
  foreach(name IN LISTS t_names)
    message("[${name}] [${t_${name}_where}] [${t_${name}_count}] [${t_${name}_what}]")
  endforeach()
  return()
endif()

# row(NAME TABLE OUTPUT [CALL]): the table, and what its reading must print:
# the rows as read, the whole output, or a complaint, the one error, which
# names the table's file first.
function(row name table output)
  if(NOT name STREQUAL ROW)
    return()
  endif()
  set(file "${CMAKE_CURRENT_BINARY_DIR}/probe_table_probe_${name}.cpp")
  file(WRITE "${file}" "${table}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${file} -DCALL=${ARGN} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE "${file}")
  if(output MATCHES "^\\[")
    if(NOT status EQUAL 0 OR NOT out STREQUAL output)
      message(FATAL_ERROR "FAIL [probe_table ${name}]: status ${status}, and not\n${output}but\n${out}")
    endif()
  else()
    # CMake breaks a complaint's lines where it likes.
    string(REGEX REPLACE "[ \n]+" " " out "${out}")
    string(REGEX MATCHALL "CMake (Error|Warning)" said "${out}")
    if(ARGN)
      set(file "")
    endif()
    string(FIND "${out}" "(message): ${file}${output}" at)
    if(status EQUAL 0 OR NOT said STREQUAL "CMake Error" OR at EQUAL -1)
      message(FATAL_ERROR "FAIL [probe_table ${name}]: status ${status}, and not one error that is "
                          "${file}${output}: ${out}")
    endif()
  endif()
  message("ok [probe_table ${name}]")
  set(found ON PARENT_SCOPE)
endfunction()

# Tables it reads.
row(read [=[//   PROBE one | linux | 1 | a fault
//   PROBE two|any|22|its words
]=] [=[[one] [linux] [1] [a fault]
[two] [any] [22] [its words]
]=])
row(escapes [=[//   PROBE one | linux | 3 | \ x; [y] \\ \|\ 
//   PROBE two | any | 4 | a\\\|b\\ 
]=] [=[[one] [linux] [3] [ x$<SEMICOLON> [y] \ | ]
[two] [any] [4] [a\|b\]
]=])
row(around [=[int a[2]; // a line of code, a bracket left open [
// a line of prose, and a line that a backslash ends \
//   PROBE one | linux | 1 | a fault
]=] [=[[one] [linux] [1] [a fault]
]=])
row(layout "\t  //   PROBE one\t| linux |\t1 | a fault\r\n" "[one] [linux] [1] [a fault]\n")
# Tables it fails.
row(wrapped [=[int x;
//   PROBE one | linux | 1 | a
// fault PROBE two | linux | 2 | b
]=] ":3: PROBE begins a row")
row(other-mark [=[#   PROBE one | linux | 1 | a fault
]=] ":1: PROBE begins a row")
row(block [=[/*   PROBE one | linux | 1 | a fault */
]=] ":1: PROBE begins a row")
row(after-code [=[int x;  //   PROBE one | linux | 1 | a fault
]=] ":1: PROBE begins a row")
row(unspaced [=[//PROBE one | linux | 1 | a fault
]=] ":1: PROBE begins a row")
row(in-prose [=[// see (PROBE) below
]=] ":1: PROBE begins a row")
row(columns [=[int x;
//   PROBE one | linux | a fault
]=] ":2: a row has 3 columns, not 4")
row(escaped-backslash [=[//   PROBE one | linux | 1 | a\\|b
]=] ":1: a row has 5 columns, not 4")
row(more-columns [=[//   PROBE one | linux | 1 | 2 | a fault
]=] ":1: a row has 5 columns, not 4")
row(name [=[//   PROBE One | linux | 1 | a fault
]=] [=[:1: "One" is no row's name]=])
row(no-name [=[//   PROBE | linux | 1 | a fault
]=] [=[:1: "" is no row's name]=])
row(twice [=[//   PROBE one | linux | 1 | a
//   PROBE one | any | 2 | b
]=] ":2: a second row named one")
row(empty [=[//   PROBE one |  | 1 | a fault
]=] ":1: the row one has no where")
row(no-what [=[//   PROBE one | linux | 1 |
]=] ":1: the row one has no what")
row(match [=[//   PROBE one | linux | x1 | a fault
]=] [=[:1: the row one's count "x1" does not match]=])
row(second-match [=[//   PROBE one | Linux | 1 | a fault
]=] [=[:1: the row one's where "Linux" does not match]=])
row(none [=[// no rows at all
]=] ": no row read from its probe table")
row(odd-match [=[//   PROBE one | linux | 1 | a fault
]=] "probe_table: MATCH takes a column and a regular expression" odd)
row(unknown-match [=[//   PROBE one | linux | 1 | a fault
]=] "probe_table: MATCH names counts, which is no column of" unknown)
if(NOT found)
  message(FATAL_ERROR "FAIL [probe_table ${ROW}]: no such row")
endif()
