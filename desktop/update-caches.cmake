# Run at the end of an installation: makes the desktop see the new file type,
# menu entry and icon at once, by rebuilding the prefix's MIME, desktop-entry
# and icon caches where their programs exist, as GNOME applications' own
# installs do. A staged installation (DESTDIR, as for the Debian package)
# leaves that to the target system's triggers, and ships no cache.
# KAVORU_INSTALL_DATADIR is the data folder, set by the install rules.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()

if(IS_ABSOLUTE "${KAVORU_INSTALL_DATADIR}")
  set(share "${KAVORU_INSTALL_DATADIR}")
else()
  set(share "${CMAKE_INSTALL_PREFIX}/${KAVORU_INSTALL_DATADIR}")
endif()

function(kavoru_update_cache program)
  find_program(path_of_${program} ${program})
  set(found "${path_of_${program}}")
  if(NOT found)
    message(STATUS "Not run: ${program} (not installed)")
    return()
  endif()
  string(JOIN " " arguments ${ARGN})
  message(STATUS "Running: ${program} ${arguments}")
  execute_process(COMMAND ${found} ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "${program} failed (${status}): the desktop may not see Kavoru until it runs")
  endif()
endfunction()

kavoru_update_cache(update-mime-database "${share}/mime")
kavoru_update_cache(update-desktop-database -q "${share}/applications")
kavoru_update_cache(gtk-update-icon-cache -q -t -f "${share}/icons/hicolor")
