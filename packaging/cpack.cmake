# A Debian package: `cpack -G DEB` in the build tree (see the README).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME confabo)
set(CPACK_PACKAGE_VENDOR "Confabo")
set(CPACK_PACKAGE_CONTACT "${CONFABO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CONFABO_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chat with language models through OpenRouter")
set(CPACK_PACKAGE_DESCRIPTION
    "Confabo is a desktop chat client for large language models reached through\n\
the OpenRouter API. Every conversation is a document with its bots and a\n\
plain-text transcript; the API key is kept in the desktop's secret store.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the binary links come from dpkg-shlibdeps; what Qt loads at run time
# (QML modules, the SQLite driver, the platform and SVG plugins) is listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtqml, qml6-module-qtqml-models, \
qml6-module-qtqml-workerscript, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtquick-dialogs, \
qml6-module-qt-labs-folderlistmodel, libqt6sql6-sqlite, libqt6svg6, qt6-qpa-plugins")
# The key needs a Secret Service; the desktop's own file chooser needs a platform
# theme; replies are full of emoji, which show as boxes without a colour emoji font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | kwalletmanager | keepassxc, \
qt6-xdgdesktopportal-platformtheme | qt6-gtk-platformtheme, qt6-wayland, \
qt6-translations-l10n, fonts-noto-color-emoji")
# The staging install runs each folder's own install script, not the top-level
# one, which would write install_manifest.txt into the build tree.
get_property(confabo_source_dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
set(confabo_install_dirs)
foreach(dir IN LISTS confabo_source_dirs)
    get_property(binary_dir DIRECTORY ${dir} PROPERTY BINARY_DIR)
    list(APPEND confabo_install_dirs ${binary_dir})
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpackinstall.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/cpackinstall.cmake @ONLY)
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/cpackinstall.cmake)

# lintian --pedantic passes but for what only the Debian archive can give: the
# package is native, with no source package, so nothing can carry a
# debian/upstream/metadata, a signing key or a watch file (the source-only
# checks, which lintian runs on a .dsc, never see this .deb), and the changelog
# names no bug closed in Debian's tracker.
include(CPack)
