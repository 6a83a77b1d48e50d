# CPack runs this file once it has packed (CPACK_POST_BUILD_SCRIPTS).
# normalize_archive.py rewrites each .tar.gz and .zip, so that it is the same
# bytes whoever packs it. (CPack 3.25 stores the packer's own uid and gid in
# both.)
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(file MATCHES "\\.(tar\\.gz|zip)$")
    execute_process(COMMAND "${CPACK_MODARITH_PYTHON}" "${CPACK_MODARITH_NORMALIZE}" "${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
