# Fails when a layer includes a header it must not see: game/ sees the engine only (no SDL
# or other backend header), and the engine sees neither the game nor the program.
#   cmake -DSOURCE=<repository> -P CheckIncludes.cmake
set(rules
  "game|<(SDL[^>]*|SDL2/[^>]*|fontconfig/[^>]*|gio/[^>]*|sqlite3\\.h|unicode/[^>]*)>|\"app/[^\"]*\""
  "engine|\"(game|app)/[^\"]*\"")
set(faults "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts layer)
  list(JOIN parts "|" forbidden)
  file(GLOB_RECURSE files ${SOURCE}/${layer}/*.h ${SOURCE}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*(${forbidden})")
        file(RELATIVE_PATH name ${SOURCE} ${file})
        string(APPEND faults "\n  ${name}: ${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "headers included across the layers:${faults}")
endif()
