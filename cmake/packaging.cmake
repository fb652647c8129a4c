# What `cmake --install` and `cpack` deliver. data/CMakeLists.txt adds the shipped files.

install(TARGETS quorapp addin-host DESTINATION bin)
# The toolbar add-in's module stands beside the programs: it finds the host program in its own folder.
install(TARGETS addin_library DESTINATION bin)
install(FILES packaging/quorvane.desktop DESTINATION share/applications)
install(FILES data/pictures/quorvane.svg DESTINATION share/icons/hicolor/scalable/apps)

# The packages that the program loads at run time, which no scan of its libraries finds.
file(STRINGS scripts/packages.txt runtime REGEX "^run ")
list(TRANSFORM runtime REPLACE "^run +([^ ]+).*" "\\1")
list(JOIN runtime ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR Vantorel)
set(CPACK_PACKAGE_CONTACT Vantorel)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
