# Ombrivel's Debian package, made by CPack from the install rules (scripts/package.sh):
# what `cmake --install` lays out is what the package holds, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrivel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ombrivel <${OVL_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_VENDOR Quillfen)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run separate copies of an app side by side")
set(CPACK_PACKAGE_DESCRIPTION "Ombrivel makes Spaces: separate copies of one installed app that run side by
side, each signed in to a different account. Every Space has its own data
folder, colour label, lock, muting, hot key, backups and command-line
sign-ins.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OVL_WEBSITE_URL})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link come from dpkg-shlibdeps. It cannot see what they
# open while running: the toolkit's platform plugins, and the libraries the runtime
# library opens inside every copy to draw the lock cover, read the keyring and
# speak on the bus (it links the C library alone so that it fits any program).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libglib2.0-0, libcairo2, libpng16-16, libdbus-1-3, libsecret-1-0, libpam0g, libxcb-shape0, libxcb-res0, libxcb-composite0")
# Programs Ombrivel runs where they are there: the hand-off of a copy's start
# (busctl), links and files opened with the desktop's choice, the ombrix command's
# "open", emoji badges and app icons in more formats.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "systemd, xdg-utils, libglib2.0-bin, desktop-file-utils, shared-mime-info, fonts-noto-color-emoji, qt6-image-formats-plugins")
# The PAM service under /etc is the administrator's to change, and kept on removal.
file(WRITE ${PROJECT_BINARY_DIR}/package/conffiles "/etc/pam.d/ombrivel\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
