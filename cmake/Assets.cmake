# Stages assets/ next to the program (with the sounds generated at build time) and writes
# assets/index.json: every asset's kind and name, the only names the game will load.
set(TINY_ISLES_STAGED_ASSETS ${CMAKE_BINARY_DIR}/assets CACHE INTERNAL "staged asset folder")
add_custom_target(assets ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/assets -DSTAGED=${TINY_ISLES_STAGED_ASSETS}
          -P ${CMAKE_SOURCE_DIR}/cmake/StageAssets.cmake
  COMMENT "Staging assets"
  VERBATIM)
add_dependencies(tiny-isles assets)
add_dependencies(assets sounds)
