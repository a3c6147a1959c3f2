# The browser build's page: tiny-isles.js/.wasm, the packed assets and fonts
# (tiny-isles.data), the page, its web app manifest and service worker, in build/web/site.
# Build-time tools (the sound synthesiser, the SVG rasteriser) are the desktop build's:
# ./play --web builds them first.
set(TINY_ISLES_SITE ${CMAKE_BINARY_DIR}/site)
set(TINY_ISLES_HOST_BUILD ${CMAKE_SOURCE_DIR}/build/release CACHE PATH "The desktop build whose tools the web build runs")
find_program(TINY_ISLES_HOST_SYNTH synth PATHS ${TINY_ISLES_HOST_BUILD}/tools/synth NO_DEFAULT_PATH)
find_program(TINY_ISLES_HOST_SVG_PREVIEW svg-preview PATHS ${TINY_ISLES_HOST_BUILD}/tools/svg-preview NO_DEFAULT_PATH)
find_program(TINY_ISLES_HOST_GAME tiny-isles PATHS ${TINY_ISLES_HOST_BUILD} NO_DEFAULT_PATH)
if(NOT TINY_ISLES_HOST_SYNTH OR NOT TINY_ISLES_HOST_SVG_PREVIEW OR NOT TINY_ISLES_HOST_GAME)
  message(FATAL_ERROR "The web build runs the desktop build's synth, svg-preview and game: build them first "
                      "(cmake --preset release && cmake --build --preset release --target synth svg-preview tiny-isles)")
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

# The game's icon for the home screen, and a small one for the browser's tab (the page
# fetches it before the first frame).
set(web_icons)
foreach(size 32 192 512)
  set(icon ${TINY_ISLES_SITE}/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TINY_ISLES_SITE}
    COMMAND ${TINY_ISLES_HOST_SVG_PREVIEW} ${icon} --size ${size} --bg 5bc0de
            ${CMAKE_SOURCE_DIR}/assets/art/islands/greenland.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/islands/greenland.svg
    VERBATIM)
  list(APPEND web_icons ${icon})
endforeach()

# The packages of the page. tiny-isles.data holds what the first screen needs in any
# language written in Latin or Cyrillic letters (the assets but the sounds, the music, the
# other islands and the fish, and the rounded font),
# and the page loads it before the program starts. The others come after the first playable
# frame (Arrivals), the fonts of the player's script first, or before the start when the page
# can tell that the player needs them: the sounds (no page plays any before the first tap),
# the CJK and Thai faces, the later art, the music with the fallback fonts, and ICU's
# dictionaries, each fetched only for its language (Japanese phrases, Thai words).
set(web_packer ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${TINY_ISLES_SYSTEM_PYTHON}
    ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
set(web_packages)
function(tiny_isles_web_package name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;ARGS;DEPENDS")
  add_custom_command(OUTPUT ${TINY_ISLES_SITE}/${name}.data ${TINY_ISLES_SITE}/${name}-data.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TINY_ISLES_SITE}
    COMMAND ${web_packer} ${TINY_ISLES_SITE}/${name}.data --preload ${arg_FILES} ${arg_ARGS}
            --js-output=${TINY_ISLES_SITE}/${name}-data.js --no-node
    DEPENDS ${arg_DEPENDS}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing ${name}"
    VERBATIM)
  set(web_packages ${web_packages} ${TINY_ISLES_SITE}/${name}.data PARENT_SCOPE)
endfunction()

set(icu_files ${TINY_ISLES_WEB_SYSROOT}/share/icu)
foreach(item brkitr/cjdict.dict brkitr/thaidict.dict nfkc.nrm)
  if(NOT EXISTS ${icu_files}/icudt72l/${item})
    message(FATAL_ERROR "The web libraries' ICU has no ${icu_files}/icudt72l/${item}: run tools/web-deps again")
  endif()
endforeach()
file(GLOB_RECURSE web_asset_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
list(FILTER web_asset_sources EXCLUDE REGEX "/audio-src/")
set(web_font_list ${web_fonts}/fonts.json)
# The page trusts its content (host::ContentCheckedWhenBuilt): what is staged is checked here,
# as --strict checks it, and nothing is packed when it has a problem.
set(web_content_checked ${CMAKE_BINARY_DIR}/content-checked)
add_custom_command(OUTPUT ${web_content_checked}
  COMMAND ${TINY_ISLES_HOST_GAME} --strict --assets ${TINY_ISLES_STAGED_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${web_content_checked}
  DEPENDS ${web_asset_sources} ${TINY_ISLES_HOST_GAME} assets
  COMMENT "Checking the content"
  VERBATIM)
set(web_music ${TINY_ISLES_STAGED_ASSETS}/audio/music_island.ogg)
set(web_sound_files)
set(web_sounds_excluded)
foreach(ogg ${web_oggs})
  if(NOT ogg STREQUAL web_music)
    get_filename_component(name ${ogg} NAME)
    list(APPEND web_sound_files ${ogg}@/assets/audio/${name})
    list(APPEND web_sounds_excluded ${ogg})
  endif()
endforeach()
# The islands a new game has not reached yet (the first is Greenland; the map has pictures
# of its own), the fish, which only fishing and the fish book show, and the diary's pictures.
file(GLOB web_later_art RELATIVE ${CMAKE_SOURCE_DIR}/assets CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/assets/art/islands/*.svg ${CMAKE_SOURCE_DIR}/assets/art/fish/*
     ${CMAKE_SOURCE_DIR}/assets/art/diary/*)
list(FILTER web_later_art EXCLUDE REGEX "/(greenland|map_[^/]*)\\.svg$")
set(web_later_art_files)
set(web_later_art_excluded)
foreach(art ${web_later_art})
  list(APPEND web_later_art_files ${TINY_ISLES_STAGED_ASSETS}/${art}@/assets/${art})
  list(APPEND web_later_art_excluded ${TINY_ISLES_STAGED_ASSETS}/${art})
endforeach()
# The page's JSON goes without its indentation (the largest scene is mostly spaces, and the
# page parses it on its main thread); the checked, readable files stay in the staged folder.
set(web_compact_json ${CMAKE_BINARY_DIR}/compact-json)
set(web_compact_json_done ${CMAKE_BINARY_DIR}/compact-json.done)
add_custom_command(OUTPUT ${web_compact_json_done}
  COMMAND ${TINY_ISLES_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/compact-json.py
          --assets ${TINY_ISLES_STAGED_ASSETS} --out ${web_compact_json}
  COMMAND ${CMAKE_COMMAND} -E touch ${web_compact_json_done}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/compact-json.py ${web_asset_sources} ${web_content_checked} assets
  COMMENT "Writing the page's JSON without whitespace"
  VERBATIM)
tiny_isles_web_package(tiny-isles
  FILES ${TINY_ISLES_STAGED_ASSETS}@/assets ${web_compact_json}@/assets ${web_fonts}/fonts.json@/fonts/fonts.json
        ${web_fonts}/Comfortaa-Regular.ttf@/fonts/Comfortaa-Regular.ttf
        ${web_fonts}/Comfortaa-Bold.ttf@/fonts/Comfortaa-Bold.ttf
  ARGS --exclude ${web_music} ${web_sounds_excluded} ${web_later_art_excluded} ${TINY_ISLES_STAGED_ASSETS}/*.json
  DEPENDS ${web_asset_sources} ${web_oggs} ${web_font_list} ${web_content_checked} ${web_compact_json_done} assets)
tiny_isles_web_package(sounds FILES ${web_sound_files} DEPENDS ${web_oggs} assets)
tiny_isles_web_package(art FILES ${web_later_art_files} DEPENDS ${web_asset_sources} ${web_content_checked} assets)
foreach(font ja:NotoSansCJKJP-Regular-subset.otf ko:NotoSansCJKKR-Regular-subset.otf
        zh-hans:NotoSansCJKSC-Regular-subset.otf zh-hant:NotoSansCJKTC-Regular-subset.otf)
  string(REPLACE ":" ";" pair ${font})
  list(GET pair 0 script)
  list(GET pair 1 file)
  tiny_isles_web_package(fonts-${script} FILES ${web_fonts}/${file}@/fonts/${file} DEPENDS ${web_font_list})
endforeach()
tiny_isles_web_package(fonts-th
  FILES ${web_fonts}/NotoSansThai-Regular.ttf@/fonts/NotoSansThai-Regular.ttf
        ${web_fonts}/NotoSansThai-Bold.ttf@/fonts/NotoSansThai-Bold.ttf
  DEPENDS ${web_font_list})
tiny_isles_web_package(more
  FILES ${web_music}@/assets/audio/music_island.ogg
        ${web_fonts}/NotoSans-Regular.ttf@/fonts/NotoSans-Regular.ttf
        ${web_fonts}/NotoSans-Bold.ttf@/fonts/NotoSans-Bold.ttf
        ${web_fonts}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf
        ${web_fonts}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf
  DEPENDS ${web_oggs} ${web_font_list} assets)
tiny_isles_web_package(phrases-ja
  FILES ${icu_files}/icudt72l/brkitr/cjdict.dict@/icu/icudt72l/brkitr/cjdict.dict
        ${icu_files}/icudt72l/nfkc.nrm@/icu/icudt72l/nfkc.nrm
  DEPENDS ${icu_files}/icudt72l/brkitr/cjdict.dict ${icu_files}/icudt72l/nfkc.nrm)
tiny_isles_web_package(phrases-th
  FILES ${icu_files}/icudt72l/brkitr/thaidict.dict@/icu/icudt72l/brkitr/thaidict.dict
  DEPENDS ${icu_files}/icudt72l/brkitr/thaidict.dict)
add_custom_target(web_data ALL DEPENDS ${web_packages})
add_dependencies(web_data web_fonts assets)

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
