// In a browser the page owns the canvas and the frame loop (app/web_main_web.cpp), so a run asked for a
// window from inside the game's own loop gets none and plays headless, as it does without a display.
#include "app/window_run.h"

namespace sk {

WindowOpener NativeWindowOpener() {
  return [](Engine&, const Options&, std::optional<InputScriptPlayer>&, std::string& whyNot)
             -> std::unique_ptr<FrameDriver> {
    whyNot = "a browser page draws through its own canvas loop, not a window of the run";
    return nullptr;
  };
}

}  // namespace sk
