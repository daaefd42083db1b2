# Run by cpack after the packages are made (CPACK_POST_BUILD_SCRIPTS). CPack's debug packages name their
# files in md5sums by the path they were staged at, and have no /usr/share/doc folder: each is unpacked,
# its symbol files get their debug sections compressed (as Debian's own debug packages have them: a
# quarter of the size), its md5sums and installed size are written again, the doc folder becomes a link
# to its package's (which it depends on), and it is packed again.
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(OBJCOPY objcopy REQUIRED)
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

    file(GLOB_RECURSE symbols RELATIVE "${tree}" "${tree}/usr/lib/debug/*.debug")
    set(sums "")
    foreach(file IN LISTS symbols)
        execute_process(COMMAND ${OBJCOPY} --compress-debug-sections "${tree}/${file}" COMMAND_ERROR_IS_FATAL ANY)
        file(MD5 "${tree}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")

    file(STRINGS "${tree}/DEBIAN/control" field REGEX "^Package: ")
    string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" owner "${field}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${owner}" "${tree}/usr/share/doc/${owner}-dbgsym" SYMBOLIC)

    # Installed-Size as dpkg-gencontrol counts it: KiB per file, rounded up, and one for each folder or link.
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/usr/*")
    set(kib 0)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY "${entry}" OR IS_SYMLINK "${entry}")
            math(EXPR kib "${kib} + 1")
        else()
            file(SIZE "${entry}" bytes)
            math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")

    # Compressed sections gain nothing from xz (0.1 % in 11 s against gzip's 0.8 s).
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip -b "${tree}" "${package}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
    message(STATUS "Mended the debug package ${package}")
endforeach()
