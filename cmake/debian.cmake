# The Debian package: the programs in /usr/bin, their manual pages compressed
# in /usr/share/man/man1, and in /usr/share/doc/modular-arithmetic the licence
# in Debian's machine-readable copyright format and a changelog, both made
# here from the project's own texts. CPack's DEB generator packs them; the
# programs' dependencies are read from the programs (dpkg-shlibdeps).
set(MODARITH_DEB_NAME modular-arithmetic)  # Debian's names have no underscore
set(MODARITH_MAINTAINER "Modular arithmetic maintainers <maintainers@modular-arithmetic.example>")
set(deb_dir "${PROJECT_BINARY_DIR}/debian")

find_program(GZIP gzip REQUIRED)
# Compressed as Debian compresses, at the highest level and with no name or
# time in the header, so that the same text gives the same bytes.
function(install_gzipped source destination)
  get_filename_component(name "${source}" NAME)
  execute_process(COMMAND ${GZIP} -9 -n -c "${source}" OUTPUT_FILE "${deb_dir}/${name}.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES "${deb_dir}/${name}.gz" DESTINATION "${destination}")
endfunction()

file(MAKE_DIRECTORY "${deb_dir}")
foreach(page IN LISTS pages)
  install_gzipped("${page}" "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()

# The licence: LICENSE's copyright line and its text, each line of that text
# indented by one space and each empty line written " .".
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence}")
set(MODARITH_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" at)
string(SUBSTRING "${licence}" ${at} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence " ${licence}")
set(MODARITH_LICENCE "${licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
configure_file(package/debian/copyright.in "${deb_dir}/copyright" @ONLY)
configure_file(package/debian/changelog.in "${deb_dir}/changelog" @ONLY)
set(doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/${MODARITH_DEB_NAME}")
install(FILES "${deb_dir}/copyright" DESTINATION "${doc_dir}")
install_gzipped("${deb_dir}/changelog" "${doc_dir}")

# CPack's DEB generator needs file, and dpkg-shlibdeps for the dependencies.
# Without them this build cannot make its .deb, so the configure stops.
find_program(MODARITH_FILE file)
find_program(MODARITH_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT MODARITH_FILE OR NOT MODARITH_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "The .deb needs file and dpkg-shlibdeps: apt-get install -y file dpkg-dev")
endif()

set(CPACK_DEBIAN_PACKAGE_NAME ${MODARITH_DEB_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # NAME_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MODARITH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis is the project's description; this is what follows it, with
# the programs as README's list has them, each line indented by a space more,
# which Debian shows as it stands. (CPack strips the last line, so the list
# is not last.)
modarith_programs(wrapped)
modarith_program_list(list)
string(REPLACE "\n" "\n " list " ${list}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Each program works one technique of modular arithmetic through on numbers
built into it, in 32-bit integers that never overflow:

${list}

Most find their result twice, by a fast method and by a plain one, and
print both; then each waits for one character and exits.")
