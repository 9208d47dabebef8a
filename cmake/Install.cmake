# Installation layout (`cmake --install <build> [--prefix /usr]`):
#
#   lib/korvelin/korvelin, korvelin-cli      the programs
#   lib/korvelin/table1.htm, table2.htm      sample tables
#   lib/korvelin/HAND-M.CUR                  hand pointer
#   bin/korvelin, bin/korvelin-cli           relative symlinks into lib/korvelin
#   share/applications/korvelin.desktop      menu entry
#   share/icons/hicolor/<n>x<n>/apps/korvelin.png, scalable/apps/korvelin.svg
#
# Why lib/korvelin: the program finds its sample tables and pointer in the
# folder of its own executable, so they must sit in one folder with it. Debian
# keeps such private program folders under /usr/lib/<package>, and the
# commands stay on PATH through symlinks in bin/. The program resolves its
# folder through /proc/self/exe, which names the real file behind the symlink,
# so starting it as bin/korvelin still finds lib/korvelin/table1.htm. The
# symlinks are relative, so the tree can be staged with DESTDIR or moved to
# another prefix as a whole.
#
# The start-up picture goes into Splash/ beside the programs. No skin file is
# installed: it is optional and the program runs without it. The manual
# pages, the shell completion and the package itself: cmake/Package.cmake.

include(GNUInstallDirs)

set(KORVELIN_INSTALL_PKGDIR "lib/korvelin" CACHE STRING
  "Folder, relative to the install prefix, that holds the programs and the files beside them")

set(_korvelin_programs korvelin-cli)
if(KORVELIN_GUI)
  list(PREPEND _korvelin_programs korvelin)
endif()

install(TARGETS ${_korvelin_programs}
  RUNTIME DESTINATION ${KORVELIN_INSTALL_PKGDIR})

# The same glob as the copy into the build tree, so that what runs from a build
# folder and what is installed hold the same files.
file(GLOB _korvelin_beside CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/beside/*)
install(FILES ${_korvelin_beside} DESTINATION ${KORVELIN_INSTALL_PKGDIR})
file(GLOB _korvelin_splash CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/splash/*.png)
install(FILES ${_korvelin_splash} DESTINATION ${KORVELIN_INSTALL_PKGDIR}/Splash)

# Relative symlinks bin/<program> -> ../lib/korvelin/<program>, made at install
# time so that --prefix and DESTDIR given to `cmake --install` are honoured.
file(RELATIVE_PATH _korvelin_bin_to_pkg
  /${CMAKE_INSTALL_BINDIR} /${KORVELIN_INSTALL_PKGDIR})
foreach(_program IN LISTS _korvelin_programs)
  install(CODE "
    set(_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_program}\")
    message(STATUS \"Installing: \${_link} -> ${_korvelin_bin_to_pkg}/${_program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${_link}\")
    file(CREATE_LINK \"${_korvelin_bin_to_pkg}/${_program}\" \"\${_link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_link}\")
  ")
endforeach()

if(KORVELIN_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/korvelin.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(_size 32 48 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/korvelin-${_size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
      RENAME korvelin.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/korvelin.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/Package.cmake)

# Two tests that need only CMake: one checks the shipped files themselves (the
# pointer's format and hotspot, the icon sizes, the sample tables' shape), the
# other installs this build into a scratch prefix and checks what lands there.
if(KORVELIN_TESTS)
  add_test(NAME shipped_files
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -P ${PROJECT_SOURCE_DIR}/assets/tools/CheckShippedFiles.cmake)
  add_test(NAME install_layout
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DPREFIX=${PROJECT_BINARY_DIR}/install-layout-test
      -DPKGDIR=${KORVELIN_INSTALL_PKGDIR}
      -DBINDIR=${CMAKE_INSTALL_BINDIR}
      -DDATADIR=${CMAKE_INSTALL_DATADIR}
      -DGUI=${KORVELIN_GUI}
      -P ${PROJECT_SOURCE_DIR}/assets/tools/CheckInstall.cmake)
  # It installs this build tree, as the package test's cpack does: never both
  # at once, or one reads the other's half-written install manifest.
  set_tests_properties(install_layout PROPERTIES TIMEOUT 120 RESOURCE_LOCK build_install)
endif()
# The package as users install it; a sanitizer build is not one to ship.
if(KORVELIN_TESTS AND NOT KORVELIN_SANITIZE)
  add_test(NAME debian_package
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DSCRATCH=${PROJECT_BINARY_DIR}/package-test
      -DVERSION=${PROJECT_VERSION}
      -DGUI=${KORVELIN_GUI}
      -P ${PROJECT_SOURCE_DIR}/assets/tools/CheckPackage.cmake)
  set_tests_properties(debian_package PROPERTIES TIMEOUT 600 RESOURCE_LOCK build_install)
endif()
