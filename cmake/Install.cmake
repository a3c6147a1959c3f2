# Installs the game the way a Linux desktop expects it (GNUInstallDirs), and packs it as a
# Debian package with CPack. The program finds its assets from where it stands, so an
# install moved elsewhere as a whole still runs.
include(GNUInstallDirs)

# A game's program lives in games/ on Debian (its PATH has /usr/games); a packager may set another.
set(TINY_ISLES_INSTALL_GAMESDIR games CACHE STRING "where the program is installed, under the prefix")

set(TINY_ISLES_INSTALL_ASSETS ${CMAKE_INSTALL_DATADIR}/tiny-isles/assets)
file(RELATIVE_PATH assets_from_program ${CMAKE_INSTALL_PREFIX}/${TINY_ISLES_INSTALL_GAMESDIR} ${CMAKE_INSTALL_PREFIX}/${TINY_ISLES_INSTALL_ASSETS})
target_compile_definitions(app PRIVATE TINY_ISLES_ASSETS_FROM_PROGRAM="${assets_from_program}")

install(TARGETS tiny-isles RUNTIME DESTINATION ${TINY_ISLES_INSTALL_GAMESDIR})
# What Debian's own strip leaves out of a packaged program: the compilers' version strings.
install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TINY_ISLES_INSTALL_GAMESDIR}/tiny-isles\"
                COMMAND_ERROR_IS_FATAL ANY)")
install(DIRECTORY ${TINY_ISLES_STAGED_ASSETS}/ DESTINATION ${TINY_ISLES_INSTALL_ASSETS})
# The desktop entry, the metainfo and the icons share the application's id.
set(app_id org.tinyisles.TinyIsles)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/dist/${app_id}.metainfo.xml ${CMAKE_BINARY_DIR}/dist/${app_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page and the changelog go in compressed, as Debian's tools would put them (-n: no
# name or time in the header, so the package is the same from the same sources).
find_program(GZIP gzip REQUIRED)
function(tiny_isles_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} COMMENT "Compressing ${output}" VERBATIM)
endfunction()
tiny_isles_gzip(${CMAKE_SOURCE_DIR}/dist/tiny-isles.6 ${CMAKE_BINARY_DIR}/dist/tiny-isles.6.gz)
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
tiny_isles_gzip(${CMAKE_BINARY_DIR}/dist/changelog ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_target(compressed-docs ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/tiny-isles.6.gz ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/dist/tiny-isles.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tiny-isles)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${doc_dir})


# Icons at the desktop's standard sizes, drawn from the game's own art by the rasteriser the
# game uses, and the art itself for scalable use.
set(icon_svg ${CMAKE_SOURCE_DIR}/assets/art/icons/app_icon.svg)
set(icon_pngs)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png ${CMAKE_BINARY_DIR}/dist/icons/${size}x${size}/${app_id}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist/icons/${size}x${size}
    COMMAND svg-preview ${png} --size ${size} --bg none ${icon_svg} > /dev/null
    DEPENDS svg-preview ${icon_svg}
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${icon_pngs})
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${app_id}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tiny-isles)
set(CPACK_PACKAGE_VENDOR "The Tiny Isles developers")
# Whoever builds the package for a distribution names themselves here.
set(TINY_ISLES_MAINTAINER "The Tiny Isles developers <developers@tinyisles.org>"
    CACHE STRING "the package's Maintainer field: a name and an address")
set(CPACK_PACKAGE_CONTACT "${TINY_ISLES_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TINY_ISLES_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual island game with fluffies, fishing and books to fill")
# The long description: lines of at most 80 characters, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION "Tiny Isles is a calm game about a chain of small islands floating on the sea,
home to round puffball creatures called fluffies. Build on the islands to feed
more fluffies, tap them to collect their happiness, and spend it on new
structures, island upgrades and new islands.
Around the islands wait island events, a fishing game with fish of four
rarities, a diary, a book of events and a fish book to fill, and a gentle
reminder when the fluffies have missed you.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts are found through fontconfig at run time, so the packages that hold them are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-comfortaa | fonts-dejavu-core, fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, dbus-user-session")
include(CPack)
