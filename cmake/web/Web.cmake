# The browser build's page: tiny-isles.js/.wasm, the packed assets and fonts
# (tiny-isles.data), the page, its web app manifest and service worker, in build/web/site.
# Build-time tools (the sound synthesiser, the SVG rasteriser) are the desktop build's:
# ./play --web builds them first.
set(TINY_ISLES_SITE ${CMAKE_BINARY_DIR}/site)
set(TINY_ISLES_HOST_BUILD ${CMAKE_SOURCE_DIR}/build/release CACHE PATH "The desktop build whose tools the web build runs")
find_program(TINY_ISLES_HOST_SYNTH synth PATHS ${TINY_ISLES_HOST_BUILD}/tools/synth NO_DEFAULT_PATH)
find_program(TINY_ISLES_HOST_SVG_PREVIEW svg-preview PATHS ${TINY_ISLES_HOST_BUILD}/tools/svg-preview NO_DEFAULT_PATH)
if(NOT TINY_ISLES_HOST_SYNTH OR NOT TINY_ISLES_HOST_SVG_PREVIEW)
  message(FATAL_ERROR "The web build runs the desktop build's synth and svg-preview: build them first "
                      "(cmake --preset release && cmake --build --preset release --target synth svg-preview)")
endif()
find_program(TINY_ISLES_OGGENC oggenc REQUIRED)
# Debian's fonttools belongs to Debian's Python.
find_program(TINY_ISLES_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# Sounds: rendered by the synthesiser, shipped as Ogg Vorbis (the music's WAV is 7 MB).
set(TINY_ISLES_STAGED_ASSETS ${CMAKE_BINARY_DIR}/assets CACHE INTERNAL "staged asset folder")
file(GLOB web_sound_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/audio-src/*.sound)
set(web_oggs)
foreach(sound_file ${web_sound_files})
  get_filename_component(sound_name ${sound_file} NAME_WE)
  set(wav ${CMAKE_BINARY_DIR}/sounds/${sound_name}.wav)
  set(ogg ${TINY_ISLES_STAGED_ASSETS}/audio/${sound_name}.ogg)
  add_custom_command(OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sounds ${TINY_ISLES_STAGED_ASSETS}/audio
    COMMAND ${TINY_ISLES_HOST_SYNTH} ${sound_file} -o ${wav}
    COMMAND ${TINY_ISLES_OGGENC} --quiet -q 4 -o ${ogg} ${wav}
    DEPENDS ${sound_file} ${TINY_ISLES_HOST_SYNTH}
    COMMENT "Rendering sound ${sound_name} as Ogg Vorbis"
    VERBATIM)
  list(APPEND web_oggs ${ogg})
endforeach()
add_custom_target(sounds DEPENDS ${web_oggs})

add_custom_target(assets ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/assets -DSTAGED=${TINY_ISLES_STAGED_ASSETS}
          -P ${CMAKE_SOURCE_DIR}/cmake/StageAssets.cmake
  COMMENT "Staging assets"
  VERBATIM)
add_dependencies(assets sounds)

# Fonts from Debian's packages, the CJK faces cut down to the characters of the texts.
set(web_fonts ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE web_text_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.json)
add_custom_command(OUTPUT ${web_fonts}/fonts.json
  COMMAND ${TINY_ISLES_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/fonts.py --assets ${CMAKE_SOURCE_DIR}/assets
          --out ${web_fonts}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/fonts.py ${web_text_files}
  COMMENT "Gathering the bundled fonts"
  VERBATIM)
add_custom_target(web_fonts DEPENDS ${web_fonts}/fonts.json)

# The game's icon for the home screen.
set(web_icons)
foreach(size 192 512)
  set(icon ${TINY_ISLES_SITE}/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TINY_ISLES_SITE}
    COMMAND ${TINY_ISLES_HOST_SVG_PREVIEW} ${icon} --size ${size} --bg 5bc0de
            ${CMAKE_SOURCE_DIR}/assets/art/islands/greenland.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/islands/greenland.svg
    VERBATIM)
  list(APPEND web_icons ${icon})
endforeach()

# Assets and fonts are packed into tiny-isles.data, which the page loads before the program
# starts (its loader is tiny-isles-data.js).
file(GLOB_RECURSE web_asset_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
list(FILTER web_asset_sources EXCLUDE REGEX "/audio-src/")
add_custom_command(OUTPUT ${TINY_ISLES_SITE}/tiny-isles.data ${TINY_ISLES_SITE}/tiny-isles-data.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TINY_ISLES_SITE}
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${TINY_ISLES_SYSTEM_PYTHON} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${TINY_ISLES_SITE}/tiny-isles.data
          --preload ${TINY_ISLES_STAGED_ASSETS}@/assets ${web_fonts}@/fonts
          --js-output=${TINY_ISLES_SITE}/tiny-isles-data.js --use-preload-plugins
  DEPENDS ${web_asset_sources} ${web_oggs} ${web_fonts}/fonts.json assets
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing the assets and fonts"
  VERBATIM)
add_custom_target(web_data ALL DEPENDS ${TINY_ISLES_SITE}/tiny-isles.data)
add_dependencies(web_data web_fonts)

set_target_properties(tiny-isles PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TINY_ISLES_SITE})
target_link_options(tiny-isles PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1 -lidbfs.js
  # SDL calls these, but this Emscripten includes them only for its own SDL port; the page's
  # read-only view for the browser tests passes a text with withStackSave.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/library-functions.json
  --pre-js ${CMAKE_SOURCE_DIR}/web/storage.js)
set_property(TARGET tiny-isles APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/storage.js)

# The page and its companions, then the service worker stamped with what it caches.
file(GLOB web_page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/*)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/web/site -DSITE=${TINY_ISLES_SITE}
          -DFONTS=${web_fonts} -P ${CMAKE_SOURCE_DIR}/cmake/web/StageSite.cmake
  DEPENDS ${web_icons} ${web_page_files} ${CMAKE_SOURCE_DIR}/cmake/web/StageSite.cmake
  COMMENT "Staging the page"
  VERBATIM)
add_dependencies(site tiny-isles web_data)
