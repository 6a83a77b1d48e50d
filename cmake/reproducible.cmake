# The time that the packages give what they hold, so that the same commit
# packs to the same bytes wherever and whenever it is built: the environment's
# SOURCE_DATE_EPOCH where it is set (as Debian's builds set it), else the time
# of the commit checked out, else, where there is no git, the date of the
# Debian changelog's entry. It is MODARITH_EPOCH (seconds since 1970 UTC):
# CPack packs every file with it, and the Windows programs carry no link time.

# Seconds since 1970 of a date as Debian's changelog gives it, such as
# "Thu, 24 Dec 2026 12:00:00 +0000".
function(modarith_rfc2822_epoch text out)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT text MATCHES "([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])")
    message(FATAL_ERROR "not a date as a Debian changelog gives it: ${text}")
  endif()
  set(d ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} m)
  math(EXPR m "${m} + 1")
  set(y ${CMAKE_MATCH_3})
  math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  math(EXPR offset "${CMAKE_MATCH_7}(1${CMAKE_MATCH_8} - 100) * 3600 + ${CMAKE_MATCH_7}(1${CMAKE_MATCH_9} - 100) * 60")
  # Days since 1970-01-01 of a date in the proleptic Gregorian calendar, for
  # years from 1 on: the year counted from March, so that a leap day falls last.
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR epoch "${days} * 86400 + ${seconds} - (${offset})")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(MODARITH_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(epoch_from "SOURCE_DATE_EPOCH")
else()
  find_package(Git QUIET)
  set(commit_time "")
  if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      set(commit_time "")
    endif()
  endif()
  if(commit_time MATCHES "^[0-9]+$")
    set(MODARITH_EPOCH "${commit_time}")
    set(epoch_from "the commit")
    # A new commit is a new time: configure again when HEAD moves.
    foreach(head IN ITEMS HEAD logs/HEAD)
      if(EXISTS "${PROJECT_SOURCE_DIR}/.git/${head}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/.git/${head}")
      endif()
    endforeach()
  else()
    file(STRINGS "${PROJECT_SOURCE_DIR}/package/debian/changelog.in" signed REGEX "^ -- " LIMIT_COUNT 1)
    modarith_rfc2822_epoch("${signed}" MODARITH_EPOCH)
    set(epoch_from "the changelog")
  endif()
endif()

# CPack reads SOURCE_DATE_EPOCH from its environment; this file, which it
# runs first, sets it there unless it is set already.
file(WRITE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake"
     "# Made by cmake/reproducible.cmake: the time of what is packed (${epoch_from}).\n"
     "if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")\n"
     "  set(ENV{SOURCE_DATE_EPOCH} ${MODARITH_EPOCH})\n"
     "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")

# The archives keep the packer's uid and gid, which normalize_archive.py
# takes out once CPack has packed.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(CPACK_MODARITH_PYTHON "${Python3_EXECUTABLE}")
  set(CPACK_MODARITH_NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/normalize_archive.py")
  set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/normalize-archive.cmake")
else()
  set_property(GLOBAL APPEND PROPERTY MODARITH_LEFT_OUT
               "archives that are the same bytes whoever packs them (no python3)")
endif()
