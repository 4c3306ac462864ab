# Run at install and uninstall time: tells the desktop of a prefix install that its
# entries and icons changed, as a package manager's triggers do for a package. Nothing is
# done for a staged install (DESTDIR set, as when a package is built): the package's own
# triggers do it on the machine that installs it.
if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(applications "${QUILLET_PREFIX}/share/applications")
set(icons "${QUILLET_PREFIX}/share/icons/hicolor")
find_program(update_desktop_database update-desktop-database)
if(update_desktop_database AND IS_DIRECTORY "${applications}")
  message(STATUS "Updating the desktop entries' database in ${applications}")
  execute_process(COMMAND ${update_desktop_database} -q "${applications}")
endif()
find_program(update_icon_cache gtk-update-icon-cache)
if(update_icon_cache AND IS_DIRECTORY "${icons}")
  execute_process(COMMAND ${update_icon_cache} -q -t -f "${icons}" ERROR_QUIET)
endif()
