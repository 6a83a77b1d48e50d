# The date of every file that the packages hold. With it, the same source
# packs to the same bytes, whoever builds it, wherever and whenever, from a
# clone or an export, with git or without. The date is the Debian changelog's
# entry, MODARITH_RELEASE_EPOCH (seconds since 1970 UTC, set in
# CMakeLists.txt), as Debian's own builds date theirs. Where the environment
# sets SOURCE_DATE_EPOCH, that date counts instead. The result is
# MODARITH_EPOCH: CPack dates every file by it, and the changelog's entry
# shows it as a date.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(MODARITH_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(epoch_from "SOURCE_DATE_EPOCH")
else()
  set(MODARITH_EPOCH "${MODARITH_RELEASE_EPOCH}")
  set(epoch_from "the changelog's entry")
endif()
# string(TIMESTAMP) formats SOURCE_DATE_EPOCH where it is set. So it is set
# here for a moment, to format the release date as the changelog gives it.
set(saved "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${MODARITH_RELEASE_EPOCH}")
string(TIMESTAMP MODARITH_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${MODARITH_EPOCH}")
string(TIMESTAMP packed_on "%Y-%m-%d %H:%M:%S UTC" UTC)
if(saved STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
endif()
message(STATUS "Packages dated ${packed_on} (${MODARITH_EPOCH}), from ${epoch_from}")

# CPack reads SOURCE_DATE_EPOCH from its environment. CPack runs this file
# first, and the file sets the variable there unless it is set already.
file(WRITE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake"
     "# Made by cmake/reproducible.cmake: the time of what is packed, from ${epoch_from}.\n"
     "if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")\n"
     "  set(ENV{SOURCE_DATE_EPOCH} ${MODARITH_EPOCH})\n"
     "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")

# The archives keep the packer's uid and gid. normalize_archive.py takes them
# out once CPack has packed.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  set(CPACK_MODARITH_PYTHON "${Python3_EXECUTABLE}")
  set(CPACK_MODARITH_NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/normalize_archive.py")
  set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/normalize-archive.cmake")
elseif(MODARITH_PACKAGE)
  message(FATAL_ERROR "The packages need python3 to be the same bytes whoever packs them: apt-get install -y python3")
else()
  set_property(GLOBAL APPEND PROPERTY MODARITH_LEFT_OUT
               "archives that are the same bytes whoever packs them (no python3)")
endif()
