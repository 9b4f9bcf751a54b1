# The browser build of the executable: build/web/ holds index.html, sunkiss.js, sunkiss.wasm and
# sunkiss.data (the assets and the interface font, preloaded into the page's file system at the paths the
# native game reads them from).
set(SK_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web")
set(sk_font "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
if(NOT EXISTS "${sk_font}")
  message(FATAL_ERROR "the browser build packs ${sk_font} (Debian's fonts-dejavu-core, tools/install-deps)")
endif()
set_target_properties(sunkiss PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${SK_WEB_OUT}"
  SUFFIX ".js")
target_link_options(sunkiss PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=1
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sEXPORTED_RUNTIME_METHODS=[callMain]
  -lopenal
  # The run's loop waits for the browser's animation frame inside the frame (engine/platform/browser_canvas.h).
  # Only the frame's own path is instrumented: the run, which reaches the frame through a virtual call, and
  # the browser's frame itself. Instrumenting every function that makes an indirect call (the default)
  # grows the .wasm by 70 %; this list, by under 1 %.
  -sASYNCIFY=1
  -sASYNCIFY_IGNORE_INDIRECT=1
  "-sASYNCIFY_IMPORTS=[\"invoke_ii\",\"invoke_iiiii\"]"
  "-sASYNCIFY_ADD=[\"main\",\"sk::RunGame*\",\"sk::(anonymous namespace)::BrowserFrames::RunFrame*\"]"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  "--preload-file=${sk_font}@${sk_font}")
set_property(TARGET sunkiss APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/index.html")
add_custom_command(TARGET sunkiss POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/web/index.html" "${SK_WEB_OUT}/index.html")
