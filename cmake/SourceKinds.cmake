# Which sources build where. Native-only files (the operating system's sockets and threads, EGL, SDL2,
# SQLite) are left out of the browser build, and browser-only files (named *_web.cpp) out of the native one;
# everything else builds unchanged for both. A new native-only file is added to this list.
set(SK_NATIVE_ONLY_SOURCES
  "/engine/platform/echo_probe_posix\\.cpp$"
  "/engine/platform/host_lookup_posix\\.cpp$"
  "/engine/platform/net_worker\\.cpp$"
  "/engine/platform/offscreen_gl_context\\.cpp$"
  "/engine/platform/sdl_[a-z_]*\\.cpp$"
  "/engine/prefs/sqlite_prefs_backend\\.cpp$"
  "/app/window_run\\.cpp$"
)
set(SK_WEB_ONLY_SOURCES "_web\\.cpp$")

function(sk_filter_sources var)
  set(list ${${var}})
  if(EMSCRIPTEN)
    foreach(pattern IN LISTS SK_NATIVE_ONLY_SOURCES)
      list(FILTER list EXCLUDE REGEX "${pattern}")
    endforeach()
  else()
    list(FILTER list EXCLUDE REGEX "${SK_WEB_ONLY_SOURCES}")
  endif()
  set(${var} ${list} PARENT_SCOPE)
endfunction()
