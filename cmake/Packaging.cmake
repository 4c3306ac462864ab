# Installing the program and packing it as a Debian package (cpack -G DEB in the build
# folder). The data files' install rules are in data/CMakeLists.txt.
include(GNUInstallDirs)
install(TARGETS quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Mirolo Quillet developers")
# A packager sets their own address with -DCPACK_PACKAGE_CONTACT=...
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "the Mirolo Quillet developers")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tape labels from a photo's shooting information")
set(CPACK_PACKAGE_DESCRIPTION
  "Mirolo Quillet opens a photo (JPEG, TIFF or Photoshop PSD), reads its Exif shooting\n\
data and makes an 18 mm label for a tape-label printer: the photo's thumbnail, a title,\n\
the photographer's name and four lines of shooting information. The interface is\n\
Japanese. Command-line modes print the shooting data as JSON and write the label as\n\
PNG or PDF.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from its ELF dependencies; what it loads at run
# time is named here: Japanese fonts for the label and the interface, Qt's own Japanese
# texts for its dialogs, and the desktop's opener for the help page.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, qt6-wayland")
include(CPack)
