# The Debian package (`./build.sh package`, or `cpack -G DEB` in a build
# folder): what goes into it beyond the programs, and the package's fields.
#
#   share/man/man1/korvelin.1.gz, korvelin-cli.1.gz        manual pages
#   share/bash-completion/completions/korvelin-cli, korvelin
#   share/metainfo/io.github.korvelin.Korvelin.metainfo.xml  software centres
#   share/doc/korvelin/copyright, changelog.gz

set(KORVELIN_MAINTAINER "The Korvelin developers <korvelin@users.noreply.github.com>")
execute_process(COMMAND date -u -R -d "${KORVELIN_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE KORVELIN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)

set(_korvelin_generated ${PROJECT_BINARY_DIR}/package)
set(_korvelin_pages korvelin-cli.1)
set(_korvelin_completions korvelin-cli)
if(KORVELIN_GUI)
  list(APPEND _korvelin_pages korvelin.1)
  list(APPEND _korvelin_completions korvelin)
endif()

# Debian keeps manual pages and change logs compressed, without a time stamp
# in the archive, so the same sources give the same package.
configure_file(${PROJECT_SOURCE_DIR}/assets/package/changelog.in
  ${_korvelin_generated}/changelog @ONLY)
set(_korvelin_compressed "")
foreach(_source IN LISTS _korvelin_pages)
  list(APPEND _korvelin_compressed ${PROJECT_SOURCE_DIR}/docs/man/${_source})
endforeach()
list(APPEND _korvelin_compressed ${_korvelin_generated}/changelog)
set(_korvelin_gz "")
foreach(_source IN LISTS _korvelin_compressed)
  get_filename_component(_name ${_source} NAME)
  add_custom_command(OUTPUT ${_korvelin_generated}/${_name}.gz
    COMMAND gzip -9nc ${_source} > ${_korvelin_generated}/${_name}.gz
    DEPENDS ${_source} VERBATIM)
  list(APPEND _korvelin_gz ${_korvelin_generated}/${_name}.gz)
endforeach()
add_custom_target(korvelin_package_files ALL DEPENDS ${_korvelin_gz})

foreach(_page IN LISTS _korvelin_pages)
  install(FILES ${_korvelin_generated}/${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
foreach(_completion IN LISTS _korvelin_completions)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/completion/${_completion}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/package/copyright ${_korvelin_generated}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvelin)
if(KORVELIN_GUI)
  configure_file(${PROJECT_SOURCE_DIR}/assets/package/io.github.korvelin.Korvelin.metainfo.xml.in
    ${_korvelin_generated}/io.github.korvelin.Korvelin.metainfo.xml @ONLY)
  install(FILES ${_korvelin_generated}/io.github.korvelin.Korvelin.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVELIN_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/korvelin/korvelin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join two tables from HTML files into one")
set(CPACK_PACKAGE_DESCRIPTION
  "Korvelin takes one table from each of two HTML files and joins them: the
rows of the second under the rows of the first, side by side row by row,
or side by side where a common column holds the same value. The result is
shown in a browser view and saved as HTML, CSV or a spreadsheet.
.
korvelin is the wizard; korvelin-cli reads and joins the same way from the
command line.")
# The libraries come from what the programs link. Beside them: the fonts the
# pages are drawn in, and what Qt loads at run time rather than links (the
# window system's plugins; the browser view's helper process comes with
# the shared library's own dependencies).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
if(KORVELIN_GUI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
include(CPack)
