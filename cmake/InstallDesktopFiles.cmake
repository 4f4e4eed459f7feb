# Run by `cmake --install`: writes the files that name the installed program
# (the desktop entry and the session bus's activation file) for the prefix
# given there, and the file managers' thumbnailer entry, then brings the
# prefix's MIME database up to date. Set before it runs:
# TESSALY_DESKTOP_TEMPLATE, TESSALY_SERVICE_TEMPLATE,
# TESSALY_THUMBNAILER_TEMPLATE and TESSALY_INSTALL_WORK (a folder of the
# build tree).

set(program "${CMAKE_INSTALL_PREFIX}/bin/tessaly")

# The program's path as one argument of an Exec line, quoted: the desktop
# entry's and the bus's lines are both split like a shell's (inside double
# quotes a backslash escapes " ` $ and itself).
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
set(TESSALY_SERVICE_EXEC "\"${quoted}\"")
# A desktop entry's value escapes backslashes once more, and a field code
# starts with %.
string(REPLACE "\\" "\\\\" entry "${quoted}")
string(REPLACE "%" "%%" entry "${entry}")
set(TESSALY_DESKTOP_EXEC "\"${entry}\"")

# The thumbnailer entry is a key file as the desktop entry is: its Exec line
# is quoted and escaped the same way; TryExec is the plain path, its
# backslashes escaped.
set(thumbnailer "${CMAKE_INSTALL_PREFIX}/bin/tessaly-thumbnailer")
string(REPLACE "\\" "\\\\" quoted "${thumbnailer}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(TESSALY_THUMBNAILER_EXEC "\"${quoted}\"")
string(REPLACE "\\" "\\\\" TESSALY_THUMBNAILER_TRYEXEC "${thumbnailer}")

configure_file("${TESSALY_DESKTOP_TEMPLATE}" "${TESSALY_INSTALL_WORK}/tessaly.desktop" @ONLY)
configure_file("${TESSALY_SERVICE_TEMPLATE}"
  "${TESSALY_INSTALL_WORK}/org.tessaly.Tessaly.service" @ONLY)
file(INSTALL "${TESSALY_INSTALL_WORK}/tessaly.desktop"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
file(INSTALL "${TESSALY_INSTALL_WORK}/org.tessaly.Tessaly.service"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/share/dbus-1/services")
configure_file("${TESSALY_THUMBNAILER_TEMPLATE}"
  "${TESSALY_INSTALL_WORK}/tessaly.thumbnailer" @ONLY)
file(INSTALL "${TESSALY_INSTALL_WORK}/tessaly.thumbnailer"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/share/thumbnailers")

# A staged install (DESTDIR, a package) leaves the database to the package's
# own trigger.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_mime_database update-mime-database)
  if(update_mime_database)
    message(STATUS "Updating the MIME database: ${CMAKE_INSTALL_PREFIX}/share/mime")
    execute_process(COMMAND "${update_mime_database}" "${CMAKE_INSTALL_PREFIX}/share/mime"
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(WARNING "update-mime-database ${CMAKE_INSTALL_PREFIX}/share/mime failed")
    endif()
  endif()
endif()
