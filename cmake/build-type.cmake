# The build type: Release where none is given, and never a build without
# optimisation left over from a failed configure. Included once, from the top
# of CMakeLists.txt.

# A single-configuration build for which no build type is given is optimised,
# as the presets' are, and lists its compile commands for editors.
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(NOT multi_config AND NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type: Release, Debug, RelWithDebInfo" FORCE)
  message(STATUS "No build type given: Release (optimised); -DCMAKE_BUILD_TYPE=Debug for another")
endif()
# A configure that failed before it found the compiler (one not installed yet)
# leaves the build type's flags cached empty, and CMake keeps them so. The
# build would then be made without optimisation. So empty flags get back their
# defaults. An optimised build type whose flags still hold no optimisation
# stops here; the last -O option counts.
if(CMAKE_BUILD_TYPE AND NOT multi_config)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  if("${CMAKE_CXX_FLAGS_${type}}" STREQUAL "" AND NOT "${CMAKE_CXX_FLAGS_${type}_INIT}" STREQUAL "")
    string(STRIP "${CMAKE_CXX_FLAGS_${type}_INIT}" flags)
    set(CMAKE_CXX_FLAGS_${type} "${flags}" CACHE STRING "Flags for ${CMAKE_BUILD_TYPE} builds" FORCE)
    message(STATUS "CMAKE_CXX_FLAGS_${type} was empty, as a failed configure leaves it: "
                   "given back its default, ${flags}")
  endif()
  string(REGEX MATCHALL "(^| )-O[^ ]*" levels " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
  list(POP_BACK levels level)
  if(type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
     AND (NOT level OR level MATCHES "-O(0|g)$"))
    message(FATAL_ERROR "A ${CMAKE_BUILD_TYPE} build without optimisation: CMAKE_CXX_FLAGS is "
                        "\"${CMAKE_CXX_FLAGS}\" and CMAKE_CXX_FLAGS_${type} \"${CMAKE_CXX_FLAGS_${type}}\". "
                        "Configure afresh (cmake --fresh ...) or give an -O option.")
  endif()
endif()
