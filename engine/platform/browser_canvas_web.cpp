#include "engine/platform/browser_canvas.h"

#include "engine/core/log.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace sk {
namespace {

constexpr const char* kCanvas = "#canvas";

// Waits for the next animation frame. A hidden tab gets none, so there a timer stands in, and a tab that is
// hidden while the wait is on ends the wait at once: the run must see the page leave to hold the game.
// The page's clock in milliseconds.
EM_ASYNC_JS(double, sk_wait_animation_frame, (), {
  return await new Promise(function(resolve) {
    var done = false;
    var finish = function() {
      if (done) return;
      done = true;
      Module['skWakeFrame'] = null;
      resolve(performance.now());
    };
    Module['skWakeFrame'] = finish;
    if (!Module['skWatchingHidden']) {
      Module['skWatchingHidden'] = true;
      document.addEventListener('visibilitychange', function() {
        if (Module['skWakeFrame']) Module['skWakeFrame']();
      });
    }
    requestAnimationFrame(finish);
    if (document.hidden) setTimeout(finish, 100);
  });
});

// The page's safe-area insets (a phone's notch, rounded corners, home bar) in CSS pixels, in CSS's order. CSS
// alone knows them (env(safe-area-inset-*), given to a page whose viewport meta says viewport-fit=cover), so
// an unseen element of the page's own is padded by them and its padding read back. A page may restyle
// #sk-safe-area to give other insets.
CssInsets ReadSafeArea() {
  double sides[4] = {0, 0, 0, 0};
  EM_ASM(
      {
        var probe = document.getElementById('sk-safe-area');
        if (!probe) {
          probe = document.createElement('div');
          probe.id = 'sk-safe-area';
          probe.setAttribute('aria-hidden', 'true');
          probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
                                'pointer-events:none;padding:env(safe-area-inset-top,0px) ' +
                                'env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) ' +
                                'env(safe-area-inset-left,0px)';
          document.body.appendChild(probe);
        }
        var style = getComputedStyle(probe);
        HEAPF64[($0 >> 3) + 0] = parseFloat(style.paddingTop) || 0;
        HEAPF64[($0 >> 3) + 1] = parseFloat(style.paddingRight) || 0;
        HEAPF64[($0 >> 3) + 2] = parseFloat(style.paddingBottom) || 0;
        HEAPF64[($0 >> 3) + 3] = parseFloat(style.paddingLeft) || 0;
      },
      sides);
  return {sides[0], sides[1], sides[2], sides[3]};
}

// The contexts emscripten's OpenAL plays through. Browsers let a page's sound start only in the handler of
// a tap, a click or a key, and a context made before one waits suspended.
void ResumeSound() {
  EM_ASM({
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
    }
  });
}

// Held while the page is away; only what was playing is let go on its return (a context still waiting for
// its first tap cannot start without one).
void SuspendSound() {
  EM_ASM({
    if (typeof AL === 'undefined' || !AL.contexts) return;
    Module['skHeldSound'] = [];
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state === 'running') {
        c.audioCtx.suspend();
        Module['skHeldSound'].push(c.audioCtx);
      }
    }
  });
}

void ReleaseSound() {
  EM_ASM({
    var held = Module['skHeldSound'] || [];
    Module['skHeldSound'] = [];
    held.forEach(function(a) { a.resume(); });
  });
}

}  // namespace

struct BrowserCanvas::Events {
  static BrowserCanvas& Of(void* user) { return *static_cast<BrowserCanvas*>(user); }

  static EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void* user) {
    BrowserCanvas& c = Of(user);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const glm::vec2 at = CanvasToPixels(static_cast<double>(t.targetX), static_cast<double>(t.targetY), c.geometry_);
      switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: c.pointers_.TouchStart(t.identifier, at, c.input_); break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: c.pointers_.TouchMove(t.identifier, at, c.input_); break;
        default: c.pointers_.TouchEnd(t.identifier, c.input_); break;
      }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) ResumeSound();
    // Taken: the page neither scrolls nor zooms, and the browser makes no mouse events of the touch.
    return EM_TRUE;
  }

  static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    BrowserCanvas& c = Of(user);
    const glm::vec2 at = CanvasToPixels(static_cast<double>(e->targetX), static_cast<double>(e->targetY), c.geometry_);
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        c.pointers_.MouseDown(e->button, at, c.input_);
        ResumeSound();
        break;
      case EMSCRIPTEN_EVENT_MOUSEMOVE: c.pointers_.MouseMove(at, c.input_); break;
      default: c.pointers_.MouseUp(e->button, c.input_); break;
    }
    return EM_TRUE;
  }

  static EM_BOOL KeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
    ResumeSound();
    const std::optional<Key> key = KeyFromBrowserCode(e->code);
    if (!key) return EM_FALSE;  // the browser's own keys keep working
    if (!e->repeat) Of(user).input_.KeyDown(*key);
    return EM_TRUE;
  }

  static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    BrowserCanvas& c = Of(user);
    c.SetAway(e->hidden != 0, c.unfocused_);
    return EM_FALSE;
  }

  // Taken (the default would be never to give the context back).
  static EM_BOOL ContextLost(int, const void*, void* user) {
    Log::Warning("canvas: the browser took the GL context away; drawing waits for it");
    Of(user).lost_ = true;
    return EM_TRUE;
  }

  static EM_BOOL ContextRestored(int, const void*, void* user) {
    BrowserCanvas& c = Of(user);
    Log::Info("canvas: the GL context is back; the renderer starts again");
    c.lost_ = false;
    ++c.generation_;
    return EM_TRUE;
  }

  static EM_BOOL Focus(int type, const EmscriptenFocusEvent*, void* user) {
    BrowserCanvas& c = Of(user);
    c.SetAway(c.hidden_, type == EMSCRIPTEN_EVENT_BLUR);
    return EM_FALSE;
  }
};

std::unique_ptr<BrowserCanvas> BrowserCanvas::Open(InputState& input, std::string& error) {
  // Under node (the headless build's other home) there is no page at all.
  if (!EM_ASM_INT({ return typeof document !== 'undefined' && !!document.querySelector('#canvas'); })) {
    error = "there is no page with a #canvas here";
    return nullptr;
  }
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.antialias = EM_TRUE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    error = "the browser gave the page's canvas no WebGL 2 context (error " + std::to_string(context) + ")";
    return nullptr;
  }
  std::unique_ptr<BrowserCanvas> canvas(new BrowserCanvas(input));
  canvas->context_ = context;
  if (!canvas->MakeCurrent()) {
    error = "the page's WebGL 2 context cannot be made current";
    return nullptr;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  canvas->description_ = std::string("WebGL 2.0 (") + (renderer ? renderer : "unknown renderer") + ")";
  canvas->Resize();

  void* self = canvas.get();
  emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, &Events::Touch);
  emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, &Events::Touch);
  emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, &Events::Touch);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, &Events::Touch);
  emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, &Events::Mouse);
  // Moves and releases are followed on the whole window, so a drag that leaves the canvas still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &Events::Mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &Events::Mouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &Events::KeyDown);
  emscripten_set_visibilitychange_callback(self, EM_TRUE, &Events::Visibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &Events::Focus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &Events::Focus);
  emscripten_set_webglcontextlost_callback(kCanvas, self, EM_TRUE, &Events::ContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, self, EM_TRUE, &Events::ContextRestored);
  EmscriptenVisibilityChangeEvent visibility{};
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) canvas->hidden_ = visibility.hidden;
  return canvas;
}

BrowserCanvas::~BrowserCanvas() {
  for (const char* target : {kCanvas, EMSCRIPTEN_EVENT_TARGET_WINDOW}) {
    emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_focus_callback(target, nullptr, EM_TRUE, nullptr);
  }
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
  emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_TRUE, nullptr);
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool BrowserCanvas::MakeCurrent() {
  return !lost_ && emscripten_webgl_make_context_current(context_) == EMSCRIPTEN_RESULT_SUCCESS;
}

double BrowserCanvas::NextFrame() { return sk_wait_animation_frame() / 1000.0; }

void BrowserCanvas::PollEvents() {
  Resize();
  const SafeAreaInsets next = CanvasInsetsToPixels(ReadSafeArea(), geometry_);
  if (next == safeArea_ && safeAreaSent_) return;
  safeArea_ = next;
  safeAreaSent_ = true;
  input_.SetSafeArea(safeArea_);
}

void BrowserCanvas::Resize() {
  double cssWidth = 0;
  double cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const CanvasGeometry next = CanvasPixelSize(cssWidth, cssHeight, emscripten_get_device_pixel_ratio());
  const bool resized = next.pixelWidth != geometry_.pixelWidth || next.pixelHeight != geometry_.pixelHeight;
  geometry_ = next;
  if (!resized) return;
  emscripten_set_canvas_element_size(kCanvas, geometry_.pixelWidth, geometry_.pixelHeight);
  input_.SetScreenSize(geometry_.pixelWidth, geometry_.pixelHeight);
}

void BrowserCanvas::SetAway(bool hidden, bool unfocused) {
  const bool wasAway = Away();
  hidden_ = hidden;
  unfocused_ = unfocused;
  if (Away() == wasAway) return;
  if (Away()) {
    // A finger lifted while the page is away is never seen: nothing stays held.
    pointers_.ReleaseAll(input_);
    SuspendSound();
  } else {
    ReleaseSound();
  }
}

void BrowserCanvas::Clear(float r, float g, float b) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, Width(), Height());
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BrowserCanvas::PublishState(const std::string& json) {
  EM_ASM(
      {
        var s = window['sunkiss'] || (window['sunkiss'] = {});
        s['state'] = JSON.parse(UTF8ToString($0));
        if (s['firstFrameMs'] === undefined) s['firstFrameMs'] = performance.now();
      },
      json.c_str());
}

}  // namespace sk
