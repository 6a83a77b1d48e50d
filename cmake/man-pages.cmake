# Makes the manual pages in ${text_dir}, and sets pages to their paths. Each
# page is package/man/page.in, filled in with the program's summary and
# description (package/programs.txt) and its output (tests/expected.sh, read
# by cmake/program-outputs.cmake).

set(pages)
foreach(program IN LISTS programs)
  string(TOUPPER "${program}" MAN_TITLE)
  set(MAN_PROGRAM "${program}")
  set(MAN_SUMMARY "${SUMMARY_${program}}")
  set(MAN_DESCRIPTION "${DESCRIPTION_${program}}")
  modarith_output(${program})  # MAN_EXAMPLE and MAN_SHAPE
  set(others ${programs})
  list(REMOVE_ITEM others ${program})
  list(TRANSFORM others PREPEND ".BR ")
  list(TRANSFORM others APPEND " (1)")
  list(JOIN others ",\n" MAN_SEE_ALSO)
  configure_file(package/man/page.in "${text_dir}/${program}.1" @ONLY)
  list(APPEND pages "${text_dir}/${program}.1")
endforeach()
