# Installs Larkspool's desktop entry into the applications folder of the install prefix. The entry
# names the program by its installed path, which is known only when installing (cmake --install
# may be given another prefix than the build's). Expects LARKSPOOL_DESKTOP_TEMPLATE,
# LARKSPOOL_BINDIR, LARKSPOOL_DATADIR and LARKSPOOL_DESKTOP_ENTRY (the file to write it to).
set(program "${CMAKE_INSTALL_PREFIX}/${LARKSPOOL_BINDIR}/larkspool")
if(IS_ABSOLUTE "${LARKSPOOL_BINDIR}")
  set(program "${LARKSPOOL_BINDIR}/larkspool")
endif()

# Exec quotes a path with reserved characters and escapes \ " ` $ inside the quotes.
set(exec "${program}")
if(program MATCHES "[] \t\"'\\\\<>~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
# Every string value of a desktop entry escapes its backslashes once more.
string(REPLACE "\\" "\\\\" LARKSPOOL_EXEC "${exec}")
string(REPLACE "\\" "\\\\" LARKSPOOL_PROGRAM "${program}")

configure_file("${LARKSPOOL_DESKTOP_TEMPLATE}" "${LARKSPOOL_DESKTOP_ENTRY}" @ONLY)
file(INSTALL "${LARKSPOOL_DESKTOP_ENTRY}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${LARKSPOOL_DATADIR}/applications")
