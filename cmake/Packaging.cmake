# Installing the program and packing it as a Debian package (cpack -G DEB in the build
# folder). The data files' install rules are in data/CMakeLists.txt; the source package
# that a distribution builds lives in debian/ and shares its maintainer, copyright and
# changelog with this one.
include(GNUInstallDirs)
install(TARGETS quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules of the modes that need more than the core, where the program looks for them.
install(TARGETS quillet_export_module quillet_window_module LIBRARY DESTINATION ${QUILLET_MODULE_INSTALL_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Mirolo Quillet developers")
# A packager sets their own address with -DCPACK_PACKAGE_CONTACT=...
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "Mirolo Quillet developers <developers@miroloquillet.org>")
endif()
set(CPACK_PACKAGE_HOMEPAGE_URL "https://miroloquillet.org/quillet")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tape labels from a photo's shooting information")
# The same text as the source package's, in lines short enough for a package listing.
set(CPACK_PACKAGE_DESCRIPTION
  "Mirolo Quillet opens a photo (JPEG, TIFF or Photoshop PSD), reads its Exif\n\
shooting data and makes an 18 mm label for a tape-label printer: the photo's\n\
thumbnail, a title, the photographer's name and four lines of shooting\n\
information. The window speaks Japanese or English, following the locale.\n\
Command-line modes print the shooting data as JSON and write the label as\n\
PNG or PDF.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from its ELF dependencies; what it loads at run
# time is named here: Japanese fonts for the label and the interface, Qt's own texts
# for its dialogs, and the desktop's opener for the help page.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The TIFF library is loaded by its name when the first TIFF photo is opened
# (src/TiffOnDemand.cpp), so no ELF file names it: the package that holds it here does.
if(QUILLET_TIFF_ON_DEMAND_FILE)
  execute_process(COMMAND dpkg-query --search "${QUILLET_TIFF_ON_DEMAND_FILE}"
                  OUTPUT_VARIABLE tiff_owner ERROR_QUIET RESULT_VARIABLE tiff_unknown)
  if(NOT tiff_unknown AND tiff_owner MATCHES "^([^:, ]+)")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, qt6-wayland")
include(CPack)

# A prefix install (cmake --install build --prefix ~/.local) registers its desktop entry
# and icons at once; `cmake --build build --target uninstall` takes it back out.
# Both run last, after the data files' rules.
# The prefix an install went to (--prefix may differ from the configured one) is kept for
# the uninstall.
install(CODE "set(QUILLET_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
file(WRITE \"${PROJECT_BINARY_DIR}/install_prefix.txt\" \"\${CMAKE_INSTALL_PREFIX}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopDatabase.cmake\")")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DQUILLET_BINARY_DIR=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the installed files listed in install_manifest.txt")
