# The browser build: Emscripten's own toolchain, with the libraries tools/web-deps built
# (build/web-sysroot) searched first. Emscripten's ports are never used.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE _tiny_isles_em_root OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _tiny_isles_em_result)
if(NOT _tiny_isles_em_result EQUAL 0 OR NOT _tiny_isles_em_root)
  message(FATAL_ERROR "Emscripten is not installed (tools/setup-deps --web installs it)")
endif()
include(${_tiny_isles_em_root}/cmake/Modules/Platform/Emscripten.cmake)

set(TINY_ISLES_WEB_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../../build/web-sysroot" CACHE PATH
    "The web libraries' sysroot (tools/web-deps)")
get_filename_component(TINY_ISLES_WEB_SYSROOT "${TINY_ISLES_WEB_SYSROOT}" REALPATH)
list(PREPEND CMAKE_FIND_ROOT_PATH "${TINY_ISLES_WEB_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${TINY_ISLES_WEB_SYSROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The game uses exceptions in a few places: WebAssembly's own (every browser the page
# supports has them; Emscripten ships libc++ built for them), not JavaScript wrappers around
# every call that may throw. The flags are the web preset's (CMakePresets.json), so that a
# build folder configured before takes them too. libc++ 13 has coroutines only as experimental.

# Classes register themselves through static objects, so the program links its libraries whole.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Emscripten's JavaScript tools find Debian's node modules (acorn) only through NODE_PATH,
# so every compile and link gets it, whoever starts the build.
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_${lang}_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endforeach()
