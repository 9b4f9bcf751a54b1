// The page's run: the game drawn into the page's canvas on the browser's animation frames, heard through
// emscripten's OpenAL (Web Audio), held while the page is away as a window's run is, with its state put
// where the page's scripts read it (window.sunkiss.state). The run's own loop stays as it is: each frame
// waits for the browser's next animation frame, which gives the page back to the browser in between.
#include "app/window_run.h"

#include "app/away_pause.h"
#include "app/page_state.h"
#include "app_core/time/time_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/platform/browser_canvas.h"
#include "engine/platform/openal_audio_device.h"
#include "engine/render/scene_renderer.h"
#include "engine/serial/assets.h"

#include <chrono>

namespace sk {
namespace {

// As in a window: a stall (a tab switch, a busy phone) moves the game through at most a tenth of a second.
constexpr double kMaxFrameTime = 0.1;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr float kSky[3] = {0x6E / 255.0f, 0xC6 / 255.0f, 0xF0 / 255.0f};

void OpenSound(Engine& engine) {
  std::string why;
  if (std::unique_ptr<OpenAlAudioDevice> device = OpenAlAudioDevice::Open(why)) {
    Log::Info("sound: {} (starts with the first tap)", device->Name());
    engine.System<AudioSystem>().UseDevice(std::move(device));
    return;
  }
  Log::Info("sound: the silent device ({}); the game plays on without sound", why);
}

class BrowserFrames final : public FrameDriver {
 public:
  BrowserFrames(Engine& engine, std::unique_ptr<BrowserCanvas> canvas, std::optional<InputScriptPlayer> script)
      : engine_(engine), canvas_(std::move(canvas)), script_(std::move(script)) {
    engine_.GetTime().maxFrameTime = kMaxFrameTime;
    engine_.GetInput().SetScreenSize(canvas_->Width(), canvas_->Height());
    drawHook_ = engine_.AddHook(FrameStage::Draw, [this] { Draw(); });
    StartRenderer();
    OpenSound(engine_);
  }
  ~BrowserFrames() override { engine_.RemoveHook(drawHook_); }

  double Now() const override { return engine_.GetTime().realTime; }
  double NextFrameEnd() const override { return Now() + kFrameTime; }

  bool RunFrame() override {
    const double at = canvas_->NextFrame();
    const double delta = last_ < 0 ? kFrameTime : std::max(0.0, at - last_);
    last_ = at;
    canvas_->PollEvents();
    away_.Update(canvas_->Away(), TimeManager::Instance());
    InputState& input = engine_.GetInput();
    if (script_) script_->Feed(Now() + delta + 1e-9, input);
    const auto workStart = std::chrono::steady_clock::now();
    engine_.Frame(delta);
    const double workMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - workStart).count();
    BrowserCanvas::PublishState(state_.Read({Now(), canvas_->Away(), workMs}).dump());
    return true;
  }

 private:
  // Init names what is missing in its own error line; the canvas then shows the sky alone.
  void StartRenderer() {
    generation_ = canvas_->ContextGeneration();
    scene_.reset();
    sceneReady_ = false;
    if (!canvas_->MakeCurrent()) return;
    scene_ = std::make_unique<SceneRenderer>();
    sceneReady_ = scene_->Init(Assets::Root());
  }

  void Draw() {
    // A hidden page shows nothing; its frames only follow the game.
    if (canvas_->Hidden() || !canvas_->MakeCurrent()) return;
    // A context given back holds none of the renderer's objects.
    if (canvas_->ContextGeneration() != generation_) StartRenderer();
    if (sceneReady_) scene_->Draw(engine_, canvas_->Width(), canvas_->Height());
    else canvas_->Clear(kSky[0], kSky[1], kSky[2]);
  }

  Engine& engine_;
  std::unique_ptr<BrowserCanvas> canvas_;
  std::optional<InputScriptPlayer> script_;
  AwayPause away_;
  std::unique_ptr<SceneRenderer> scene_;
  PageStateReader state_;
  bool sceneReady_ = false;
  int generation_ = 0;
  int drawHook_ = 0;
  double last_ = -1;
};

}  // namespace

WindowOpener NativeWindowOpener() {
  return [](Engine& engine, const Options&, std::optional<InputScriptPlayer>& script,
            std::string& whyNot) -> std::unique_ptr<FrameDriver> {
    std::string error;
    std::unique_ptr<BrowserCanvas> canvas = BrowserCanvas::Open(engine.GetInput(), error);
    if (!canvas) {
      whyNot = error + "; the page needs a browser with WebGL 2";
      return nullptr;
    }
    Log::Info("canvas: {}x{} pixels, {}", canvas->Width(), canvas->Height(), canvas->ContextDescription());
    return std::make_unique<BrowserFrames>(engine, std::move(canvas), std::move(script));
  };
}

}  // namespace sk
