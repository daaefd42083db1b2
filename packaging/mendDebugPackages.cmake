# Run by cpack after the packages are made (CPACK_POST_BUILD_SCRIPTS). CPack's debug packages name their
# files in md5sums by the path they were staged at, and have no /usr/share/doc folder: each is unpacked,
# gets its md5sums relative to the root and the doc folder as a link to its package's (which it depends
# on), and is packed again.
find_program(DPKG_DEB dpkg-deb REQUIRED)
# CPack lists the .deb files only; each debug package lies beside its package.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    string(REGEX REPLACE "/([^/_]+)_([^/]*)\\.deb$" "/\\1-dbgsym_\\2.ddeb" package "${deb}")
    if(package STREQUAL deb OR NOT EXISTS "${package}")
        continue()
    endif()
    get_filename_component(name "${package}" NAME_WE)
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/mended/${name}")
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}/mended")
    execute_process(COMMAND ${DPKG_DEB} -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

    file(READ "${tree}/DEBIAN/md5sums" sums)
    string(REGEX REPLACE "  [^\n]*-dbgsym/usr/" "  usr/" sums "${sums}")
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")

    file(STRINGS "${tree}/DEBIAN/control" field REGEX "^Package: ")
    string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" owner "${field}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${owner}" "${tree}/usr/share/doc/${owner}-dbgsym" SYMBOLIC)

    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz -b "${tree}" "${package}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
    message(STATUS "Mended the debug package ${package}")
endforeach()
