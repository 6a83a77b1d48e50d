# The texts' shared parts, for configure_file. The statements of
# package/statements.txt are set as STATEMENT_NAME. Each program's summary and
# description in package/programs.txt are set as SUMMARY_PROGRAM and
# DESCRIPTION_PROGRAM. The FORM says how:
#   line     each on one line (the manual pages);
#   wrapped  wrapped at 76 columns (the READMEs): a description indented by
#            four spaces, a summary after the program's name in a column of
#            13 (README's list);
#   heading  the descriptions alone wrapped (README.txt, where a summary heads
#            its program's entry).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/package/statements.txt"
             "${PROJECT_SOURCE_DIR}/package/programs.txt")

# Fails the configure where a text takes a statement, a summary or a
# description that is not there.
function(modarith_check_statements source)
  file(READ "${source}" text)
  string(REGEX MATCHALL "@(STATEMENT|SUMMARY|DESCRIPTION)_[a-z0-9_]+@" taken "${text}")
  foreach(name IN LISTS taken)
    string(REGEX REPLACE "^@(.*)@$" "\\1" name "${name}")
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "${source} takes ${name}, which package/statements.txt and package/programs.txt do not hold")
    endif()
  endforeach()
endfunction()

# TEXT with "[", "]" and ";", which a CMake list would take for its own,
# held as <lb>, <rb> and <sc>; modarith_restore gives them back.
function(modarith_protect text out)
  string(REPLACE "[" "<lb>" text "${text}")
  string(REPLACE "]" "<rb>" text "${text}")
  string(REPLACE ";" "<sc>" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
function(modarith_restore variable)
  string(REPLACE "<lb>" "[" text "${${variable}}")
  string(REPLACE "<rb>" "]" text "${text}")
  string(REPLACE "<sc>" ";" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The entries of FILE, each a line "= NAME REST" (REST after an optional
# colon) and the lines after it, up to the next such line; "#" lines are
# comments. Sets PREFIX_names, and for each NAME PREFIX_rest_NAME and
# PREFIX_words_NAME, its lines joined by spaces.
function(modarith_entries file prefix)
  file(READ "${file}" text)
  modarith_protect("${text}" text)
  string(REPLACE "\n" ";" lines "${text}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^= ([a-z0-9_]+):? *(.*)$")
      set(name "${CMAKE_MATCH_1}")
      list(APPEND names ${name})
      set(rest_${name} "${CMAKE_MATCH_2}")
      set(words_${name})
    elseif(names AND line AND NOT line MATCHES "^#")
      string(APPEND words_${name} " ${line}")
    endif()
  endforeach()
  foreach(name IN LISTS names)
    string(STRIP "${words_${name}}" words)
    modarith_restore(words)
    modarith_restore(rest_${name})
    set(${prefix}_rest_${name} "${rest_${name}}" PARENT_SCOPE)
    set(${prefix}_words_${name} "${words}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_names ${names} PARENT_SCOPE)
endfunction()

macro(modarith_statements form)
  modarith_entries("${PROJECT_SOURCE_DIR}/package/statements.txt" statement)
  foreach(name IN LISTS statement_names)
    set(STATEMENT_${name} "${statement_words_${name}}")
    if(NOT "${form}" STREQUAL "line")
      modarith_wrap("${STATEMENT_${name}}" STATEMENT_${name} "" 0)
    endif()
  endforeach()
endmacro()

macro(modarith_programs form)
  modarith_entries("${PROJECT_SOURCE_DIR}/package/programs.txt" program)
  foreach(name IN LISTS program_names)
    string(CONFIGURE "${program_words_${name}}" DESCRIPTION_${name} @ONLY)  # the statements it takes
    set(SUMMARY_${name} "${program_rest_${name}}")
    if(NOT "${form}" STREQUAL "line")
      modarith_wrap("${DESCRIPTION_${name}}" DESCRIPTION_${name} "    " 4)
    endif()
    if("${form}" STREQUAL "wrapped")
      modarith_wrap("${SUMMARY_${name}}" SUMMARY_${name} "             " 13)
    endif()
  endforeach()
endmacro()

# TEXT wrapped at 76 columns, each line after the first starting with
# INDENT; the first line starts FIRST columns in (the width of what stands
# before it, or of INDENT where that is written too).
function(modarith_wrap text out indent first)
  string(REPLACE "\n" " " text "${text}")
  modarith_protect("${text}" text)
  string(REGEX REPLACE " +" ";" words "${text}")
  set(wrapped)
  set(line)
  set(offset ${first})
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    math(EXPR length "${length} + ${offset}")
    if(line AND length GREATER 76)
      string(APPEND wrapped "${line}\n${indent}")
      string(LENGTH "${indent}" offset)
      set(line "${word}")
    elseif(line)
      string(APPEND line " ${word}")
    else()
      set(line "${word}")
    endif()
  endforeach()
  string(APPEND wrapped "${line}")
  modarith_restore(wrapped)
  set(${out} "${wrapped}" PARENT_SCOPE)
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/program-outputs.cmake")

# README's list of the programs, one a line: each name in a column of 13 and
# its summary after it. Needs modarith_programs(wrapped).
function(modarith_program_list out)
  set(list)
  foreach(program IN LISTS programs)
    string(LENGTH "${program}" length)
    set(padding " ")
    if(length LESS 12)
      math(EXPR pad "12 - ${length}")
      string(REPEAT " " ${pad} more)
      string(APPEND padding "${more}")
    endif()
    string(APPEND list "${program}${padding}${SUMMARY_${program}}\n")
  endforeach()
  string(STRIP "${list}" list)
  set(${out} "${list}" PARENT_SCOPE)
endfunction()

# README.txt's entries of the programs: each a heading "NAME.exe - SUMMARY",
# its description with what its example cannot show, and the example.
# Needs modarith_statements(wrapped) and modarith_programs(heading).
function(modarith_windows_entries out)
  set(entries)
  foreach(program IN LISTS programs)
    string(CONFIGURE "${program_words_${program}}" description @ONLY)
    modarith_output(${program})
    if(WINDOWS_SHAPE)
      string(APPEND description " ${WINDOWS_SHAPE}")
    endif()
    modarith_wrap("${description}" paragraph "    " 4)
    string(APPEND entries "${program}.exe - ${SUMMARY_${program}}\n\n    ${paragraph}\n\n"
                          "${WINDOWS_EXAMPLE}\n\n")
  endforeach()
  string(STRIP "${entries}" entries)
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()
