# Installs the game the way a Linux desktop expects it (GNUInstallDirs), and packs it as a
# Debian package with CPack. The program finds its assets from where it stands, so an
# install moved elsewhere as a whole still runs.
include(GNUInstallDirs)

set(TINY_ISLES_INSTALL_ASSETS ${CMAKE_INSTALL_DATADIR}/tiny-isles/assets)
file(RELATIVE_PATH assets_from_program ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${TINY_ISLES_INSTALL_ASSETS})
target_compile_definitions(app PRIVATE TINY_ISLES_ASSETS_FROM_PROGRAM="${assets_from_program}")

install(TARGETS tiny-isles RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${TINY_ISLES_STAGED_ASSETS}/ DESTINATION ${TINY_ISLES_INSTALL_ASSETS})
# The desktop entry, the metainfo and the icons share the application's id.
set(app_id org.tinyisles.TinyIsles)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/dist/${app_id}.metainfo.xml ${CMAKE_BINARY_DIR}/dist/${app_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/tiny-isles.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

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
set(CPACK_PACKAGE_CONTACT "The Tiny Isles developers <tiny-isles@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual island game with fluffies, fishing and books to fill")
set(CPACK_PACKAGE_DESCRIPTION "Look after a chain of small islands: build to feed more fluffies, collect their happiness, buy upgrades and new islands, fish and fill the diary.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts are found through fontconfig at run time, so the packages that hold them are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-comfortaa | fonts-dejavu-core, fonts-noto-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, dbus-user-session")
include(CPack)
