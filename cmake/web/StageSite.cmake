# cmake -DSOURCE=web/site -DSITE=build/web/site -DFONTS=build/web/fonts -P StageSite.cmake
# Copies the page's files, the font licences, and writes the service worker with the list
# of files it keeps and a version that changes with any of them.
file(GLOB page_files RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(f ${page_files})
  if(NOT f STREQUAL "sw.js.in")
    file(COPY_FILE ${SOURCE}/${f} ${SITE}/${f} ONLY_IF_DIFFERENT)
  endif()
endforeach()
file(MAKE_DIRECTORY ${SITE}/licences)
file(GLOB licences ${FONTS}/licences/*.txt)
foreach(l ${licences})
  get_filename_component(name ${l} NAME)
  file(COPY_FILE ${l} ${SITE}/licences/${name} ONLY_IF_DIFFERENT)
endforeach()

# Every package is kept but the Japanese phrase dictionary, which only a Japanese page
# fetches (and the worker then keeps as it passes); the version covers them all.
file(GLOB packages RELATIVE ${SITE} ${SITE}/*.data ${SITE}/*-data.js)
list(SORT packages)
set(cached index.html loader.js manifest.webmanifest credits.html icon-32.png icon-192.png icon-512.png
    tiny-isles.js tiny-isles.wasm ${packages})
set(hashes "")
set(SITE_FILES "'./'")
foreach(f ${cached})
  file(MD5 ${SITE}/${f} h)
  string(APPEND hashes ${h})
  if(NOT f MATCHES "^phrases-")
    string(APPEND SITE_FILES ", '${f}'")
  endif()
endforeach()
string(MD5 SITE_VERSION "${hashes}")
string(SUBSTRING ${SITE_VERSION} 0 12 SITE_VERSION)
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)
