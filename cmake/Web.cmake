# The browser build with the toolchain's own emscripten (see docs/web.md). Nothing may be downloaded, so no
# emscripten ports: GL is the browser's WebGL2 behind the GL ES 3.0 headers, sound is emscripten's OpenAL
# over Web Audio, and the header-only libraries come from the system's include folder through links of
# their own — putting /usr/include itself on the path would hide emscripten's own C library.
set(SK_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SK_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(SK_PCH OFF CACHE BOOL "" FORCE)

set(sk_web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${sk_web_include}")
foreach(lib nlohmann glm stb tweeny fmt)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "the browser build needs the header library /usr/include/${lib} (tools/install-deps)")
  endif()
  if(NOT EXISTS "${sk_web_include}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${sk_web_include}/${lib}" SYMBOLIC)
  endif()
endforeach()

add_library(sk_web_headers INTERFACE)
target_include_directories(sk_web_headers SYSTEM INTERFACE "${sk_web_include}")
target_compile_definitions(sk_web_headers INTERFACE FMT_HEADER_ONLY)
# Exceptions carry the game's one-line errors (bad files, bad fields); the toolchain's prebuilt libraries
# have the JavaScript-based support only.
target_compile_options(sk_web_headers INTERFACE -fexceptions)
target_link_options(sk_web_headers INTERFACE -fexceptions)

# The layers are linked whole (their component types register themselves); wasm-ld knows the flag, the
# toolchain's CMake platform file does not say so.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
