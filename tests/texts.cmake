# The checks of the texts for users against the programs as built (label
# package). tests/texts.py checks the statements and entries that this
# build's texts take from package/, and README.txt's entries in the Windows
# build. In a native Linux build, tests/package.sh also runs every check of
# its own on the installed texts, on an install into an empty folder.
if(NOT PYTHON3)
  set_property(GLOBAL APPEND PROPERTY MODARITH_LEFT_OUT "the checks of the texts for users (no python3)")
  return()
endif()
if(WIN32)
  set(text_sources package/README-windows.txt package/programs.txt)
else()
  set(text_sources package/man/page.in package/README-linux.txt package/programs.txt)
endif()
list(TRANSFORM text_sources PREPEND "${PROJECT_SOURCE_DIR}/")
list(JOIN programs "," program_names)
set(windows_readme)
if(WIN32)
  set(windows_readme --windows-readme "${PROJECT_BINARY_DIR}/crlf/README.txt")
endif()
add_test(NAME texts.statements
         COMMAND ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/texts.py ${windows_readme} $<TARGET_FILE_DIR:mulmod>
                 ${program_names} ${text_sources} -- ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(texts.statements PROPERTIES LABELS package
                     ENVIRONMENT "MODARITH_SUFFIX=${CMAKE_EXECUTABLE_SUFFIX}")

# The probes of readme.py's and texts.py's rules: one line of a Linux text
# changed per row, which its check must fail at that line. They read texts
# alone, so that one build runs them.
if(NOT MODARITH_PROBES STREQUAL "all")
  set_property(GLOBAL APPEND PROPERTY MODARITH_LEFT_OUT
               "the probes of the text checks (MODARITH_PROBES=${MODARITH_PROBES}: a build with all runs them)")
elseif(NOT WIN32)
  set(text_probes ${PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/text_probes.py $<TARGET_FILE_DIR:mulmod> ${program_names})
  add_test(NAME texts.probes COMMAND ${text_probes} stand ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(texts.probes PROPERTIES LABELS package PASS_REGULAR_EXPRESSION "^ok \\[text probes:")
  probe_table(text text_probes.py COLUMNS kind text words old new MATCH kind "^(fails|rejected)$"
              MATCH text "^(README\\.md|docs/[a-z]+\\.md|package/[A-Za-z/.-]+)$")
  foreach(row IN LISTS text_names)
    add_test(NAME texts.probe.${row}
             COMMAND ${text_probes} ${text_${row}_kind} ${row} ${text_${row}_text} "${text_${row}_words}"
                     "${text_${row}_old}" "${text_${row}_new}" ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(texts.probe.${row} PROPERTIES LABELS package PASS_REGULAR_EXPRESSION "^ok \\[text probe ${row}\\]")
  endforeach()
endif()

# package.sh runs the programs as a user does, with no emulator. It proves
# the statements by e2e.sh's cases, which fail under the sanitizers' runtime.
find_program(GROFF groff)
find_program(MAN man)
find_program(READELF readelf)
set(lacking)
foreach(tool IN ITEMS GROFF:groff-base MAN:man-db READELF:binutils STRACE:strace TMUX:tmux)
  string(REPLACE ":" ";" tool "${tool}")
  list(GET tool 0 variable)
  list(GET tool 1 package)
  if(NOT ${variable})
    string(TOLOWER "${variable}" name)
    list(APPEND lacking "${name}: ${package}")
  endif()
endforeach()
if(WIN32 OR CMAKE_CROSSCOMPILING_EMULATOR)
  set(reason "its programs run under an emulator, and package.sh runs them as a user does, with none")
elseif(MODARITH_SANITIZE)
  set(reason "the sanitizers' runtime reads files of its own")
elseif(lacking)
  list(JOIN lacking ", " reason)
  set(reason "no ${reason}")
endif()
if(reason)
  set_property(GLOBAL APPEND PROPERTY MODARITH_LEFT_OUT "the check of the installed texts (${reason})")
else()
  # It runs only the e2e cases that this build kept.
  list(JOIN e2e_checks " " kept_cases)
  add_test(NAME texts.installed
           COMMAND ${BASH} ${CMAKE_CURRENT_SOURCE_DIR}/package.sh install ${PROJECT_BINARY_DIR})
  set_tests_properties(texts.installed PROPERTIES LABELS package ENVIRONMENT "E2E_CASES=${kept_cases}")
endif()
