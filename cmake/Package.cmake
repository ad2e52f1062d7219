# The Debian package: `cpack -G DEB` in the build folder makes velmora_VERSION_ARCH.deb
# with the viewer, both tools, the desktop entry, MIME type, icon, manual pages and the
# colour tables. Dependencies are found by dpkg-shlibdeps (packages dpkg-dev and file).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for astronomical FITS images, with batch preview tools")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora shows two-dimensional FITS images (8-, 16- and 32-bit
integers) and BMP files between two display levels set with scroll
bars, and lists their header cards. velmora-info prints what the
viewer makes of a file as JSON; velmora-render renders one file or
whole folders on all cores into PNG or PGM previews and thumbnails
exactly as the viewer shows them.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora developers <velmora@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
