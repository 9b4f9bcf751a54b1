// The game's page in a browser: a WebGL2 context (GL ES 3.0 to the renderer) on the page's #canvas, drawn at
// its CSS size times the device's pixel ratio (capped: browser_input.h), the page's touches, mouse and keys
// as the engine's input, the page's safe-area insets as the input's safe area, and the facts a run needs
// about the page: it is away (the tab hidden, or the page without focus), its size changed. The frames
// follow the browser's animation frames; while the tab is hidden, when the browser gives none, a frame still
// comes about every tenth of a second, so the run sees it is away. A context the browser takes away is
// waited for and its return told (ContextGeneration). Sound is unlocked with the first tap or key (browsers
// start no sound before one) and held while the page is away. Built for the browser only
// (browser_canvas_web.cpp).
#pragma once

#include "engine/input/input.h"
#include "engine/platform/browser_input.h"
#include "engine/platform/gl_context.h"

#include <memory>
#include <string>

namespace sk {

class BrowserCanvas final : public GlContext {
 public:
  // The context on #canvas, current, its input going into `input` (which must outlive the canvas); null with
  // a one-line `error` when the browser gives no WebGL2.
  static std::unique_ptr<BrowserCanvas> Open(InputState& input, std::string& error);
  ~BrowserCanvas() override;
  BrowserCanvas(const BrowserCanvas&) = delete;
  BrowserCanvas& operator=(const BrowserCanvas&) = delete;

  int Width() const override { return geometry_.pixelWidth; }
  int Height() const override { return geometry_.pixelHeight; }
  bool MakeCurrent() override;
  // The browser shows what was drawn when control goes back to it: nothing to do.
  void Present() override {}

  // Waits, letting the page run, for the browser's next animation frame (see above); seconds on the page's
  // clock when it came.
  double NextFrame();
  // Follows the canvas's size on the page (its drawing size and the input's screen size) and the page's
  // safe-area insets (the input's safe area, in the canvas's pixels).
  void PollEvents();

  // A phone may take the page's GL context away (a busy GPU, a long time in the background) and give it back
  // later, empty: nothing is drawn while it is lost, and every GL object must be made anew once it is back.
  bool ContextLost() const { return lost_; }
  // Counts the returns of the context, so a renderer knows when to start again.
  int ContextGeneration() const { return generation_; }

  bool Away() const { return hidden_ || unfocused_; }
  bool Hidden() const { return hidden_; }
  // "WebGL 2.0 (<the browser's renderer>)".
  const std::string& ContextDescription() const { return description_; }
  void Clear(float r, float g, float b);

  // Puts a JSON text where the page's scripts (and tests) read the game's state: window.sunkiss.state.
  static void PublishState(const std::string& json);

  // For the page's event callbacks.
  struct Events;

 private:
  BrowserCanvas(InputState& input) : input_(input) {}
  void Resize();
  void SetAway(bool hidden, bool unfocused);

  InputState& input_;
  int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  CanvasGeometry geometry_;
  SafeAreaInsets safeArea_;
  bool safeAreaSent_ = false;
  BrowserPointers pointers_;
  bool hidden_ = false;
  bool unfocused_ = false;
  bool lost_ = false;
  int generation_ = 0;
  std::string description_;
};

}  // namespace sk
