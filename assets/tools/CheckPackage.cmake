# Builds the Debian package of a build folder, unpacks it into a scratch root
# as dpkg would install it (no root needed), and runs it from there: the
# version, a join of the sample tables, the menu entry and the software
# centre metadata checked by their validators, and the fields dpkg reads.
#
# Run as: cmake -DBUILD_DIR=... -DSCRATCH=<folder> -DVERSION=x.y.z -DGUI=ON|OFF
#   -P CheckPackage.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/CheckFailures.cmake)
# Runs a command; its output, error and status land in <var>_out, _err, _status.
macro(run var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE ${var}_out ERROR_VARIABLE ${var}_err
    RESULT_VARIABLE ${var}_status OUTPUT_STRIP_TRAILING_WHITESPACE)
endmacro()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
run(cpack cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${SCRATCH}/out)
if(NOT cpack_status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${cpack_out}\n${cpack_err}")
endif()
run(arch dpkg --print-architecture)
set(deb ${SCRATCH}/out/korvelin_${VERSION}_${arch_out}.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${SCRATCH}/out/*.deb)
  message(FATAL_ERROR "no ${deb}; cpack made: ${made}")
endif()

# The fields: a version from the project, libraries found from what the
# programs link, and what Qt loads without linking.
run(fields dpkg-deb --field ${deb} Package Version Depends)
if(NOT fields_out MATCHES "Version: ${VERSION}\n")
  fail("package version is not ${VERSION}:\n${fields_out}")
endif()
set(needed libgumbo1 libxlsxwriter fonts-liberation libc6)
if(GUI)
  list(APPEND needed libqt6webenginewidgets6 qt6-qpa-plugins libqt6webenginecore6-bin)
endif()
foreach(dependency IN LISTS needed)
  if(NOT fields_out MATCHES "[ ,]${dependency}")
    fail("Depends lacks ${dependency}:\n${fields_out}")
  endif()
endforeach()

set(root ${SCRATCH}/root)
run(unpack dpkg -x ${deb} ${root})
if(NOT unpack_status EQUAL 0)
  message(FATAL_ERROR "dpkg -x failed: ${unpack_err}")
endif()

set(expected
  usr/bin/korvelin-cli usr/lib/korvelin/table1.htm usr/lib/korvelin/HAND-M.CUR
  usr/share/man/man1/korvelin-cli.1.gz usr/share/bash-completion/completions/korvelin-cli
  usr/share/doc/korvelin/copyright usr/share/doc/korvelin/changelog.gz)
if(GUI)
  list(APPEND expected usr/bin/korvelin usr/share/man/man1/korvelin.1.gz
    usr/share/applications/korvelin.desktop usr/share/icons/hicolor/scalable/apps/korvelin.svg
    usr/share/metainfo/io.github.korvelin.Korvelin.metainfo.xml)
endif()
foreach(path IN LISTS expected)
  if(NOT EXISTS ${root}/${path})
    fail("the package does not install /${path}")
  endif()
endforeach()

# The installed programs run from the scratch root, through bin/.
run(version ${root}/usr/bin/korvelin-cli --version)
if(NOT version_out STREQUAL "korvelin-cli ${VERSION}")
  fail("installed korvelin-cli --version: '${version_out}' ${version_err}")
endif()
if(GUI)
  run(gui ${root}/usr/bin/korvelin --version)
  if(NOT gui_out STREQUAL "korvelin ${VERSION}")
    fail("installed korvelin --version: '${gui_out}' ${gui_err}")
  endif()
endif()
run(join ${root}/usr/bin/korvelin-cli join ${root}/usr/lib/korvelin/table1.htm
  ${root}/usr/lib/korvelin/table2.htm --format csv -o ${SCRATCH}/joined.csv --quiet)
if(NOT join_status EQUAL 0 OR NOT EXISTS ${SCRATCH}/joined.csv)
  fail("a join with the installed korvelin-cli failed (${join_status}): ${join_err}")
else()
  file(STRINGS ${SCRATCH}/joined.csv rows)
  list(LENGTH rows count)
  if(count LESS 3)
    fail("the installed join wrote ${count} rows: ${rows}")
  endif()
endif()

if(GUI)
  run(desktop desktop-file-validate ${root}/usr/share/applications/korvelin.desktop)
  if(NOT desktop_status EQUAL 0 OR NOT "${desktop_out}${desktop_err}" STREQUAL "")
    fail("desktop-file-validate: ${desktop_out}${desktop_err}")
  endif()
  run(appstream appstreamcli validate --no-net --pedantic
    ${root}/usr/share/metainfo/io.github.korvelin.Korvelin.metainfo.xml)
  if(NOT appstream_status EQUAL 0)
    fail("appstreamcli validate:\n${appstream_out}${appstream_err}")
  endif()
endif()

check_failures("the package")
message(STATUS "package ${deb} installs and runs")
