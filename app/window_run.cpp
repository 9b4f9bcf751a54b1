#include "app/window_run.h"

#include "app/away_pause.h"
#include "app_core/time/time_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/openal_audio_device.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/scene_renderer.h"
#include "engine/serial/assets.h"

#include <chrono>

namespace sk {
namespace {

// The longest frame the game moves through in one step in a window. A tenth of a second is longer than any
// frame a working machine shows (six at 60 Hz), so normal play is never slowed, and short enough that a stall
// (a window being dragged, a swap that blocks, a debugger) carries her, at 6 m/s, at most 0.6 m and the
// physics through at most five of its 0.02 s steps. The engine's own limit of 1/3 s would move her 2 m in
// one frame, which a person sees as a jump rather than a stutter.
constexpr double kMaxFrameTime = 0.1;
// A window that is not shown checks for its return this often instead of drawing.
constexpr double kHiddenPoll = 0.1;
// The sky's colour at the zenith: the frame when the scene renderer could not start.
constexpr float kSky[3] = {0x6E / 255.0f, 0xC6 / 255.0f, 0xF0 / 255.0f};

double RealSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void OpenSound(Engine& engine) {
  std::string why;
  if (std::unique_ptr<OpenAlAudioDevice> device = OpenAlAudioDevice::Open(why)) {
    Log::Info("sound: {}", device->Name());
    engine.System<AudioSystem>().UseDevice(std::move(device));
    return;
  }
  Log::Info("sound: the silent device ({}); the game plays on without sound", why);
}

class WindowFrames final : public FrameDriver {
 public:
  WindowFrames(Engine& engine, std::unique_ptr<SdlWindow> window, std::optional<InputScriptPlayer> script)
      : engine_(engine), window_(std::move(window)), script_(std::move(script)), pacer_(window_->VsyncGranted()) {
    engine_.GetTime().maxFrameTime = kMaxFrameTime;
    engine_.GetInput().SetScreenSize(window_->Width(), window_->Height());
    drawHook_ = engine_.AddHook(FrameStage::Draw, [this] { Draw(); });
    // Init names what is missing in its own error line; the window then shows the sky alone.
    if (window_->MakeCurrent()) sceneReady_ = scene_.Init(Assets::Root());
    // Last, just before the first frame: the device's clock and the run's start together, however long the
    // shaders took to build.
    OpenSound(engine_);
  }
  ~WindowFrames() override { engine_.RemoveHook(drawHook_); }

  double Now() const override { return engine_.GetTime().realTime; }
  double NextFrameEnd() const override { return Now() + FramePacer::kFrameTime; }

  bool RunFrame() override {
    // A replay plays the recorded input alone: a person's mouse and the window's own absences would change it.
    InputState& input = replay_ ? ignoredInput_ : engine_.GetInput();
    window_->PollEvents(input);
    if (window_->CloseRequested()) return false;
    double step = 0;
    if (replay_) {
      if (!replay_->Next(engine_.GetInput(), step, away_)) return false;
    } else {
      away_ = window_->Away();
    }
    awayPause_.Update(away_, TimeManager::Instance());
    const double delta = pacer_.BeginFrame(RealSeconds());
    if (script_ && !replay_) script_->Feed(Now() + delta + 1e-9, input);
    drawn_ = false;
    engine_.Frame(replay_ ? step : delta);
    if (drawn_) window_->Present();
    if (window_->Minimised()) {
      window_->WaitForEvent(kHiddenPoll);
    } else if (const double wait = pacer_.WaitAfter(RealSeconds()); wait > 0) {
      FramePacer::Sleep(wait);
    }
    return true;
  }

  bool Away() const override { return away_; }

  bool UseReplay(std::shared_ptr<InputReplayer> replay) override {
    replay_ = std::move(replay);
    // The screen the recording began on, not this window's.
    engine_.GetInput().SetScreenSize(replay_->Recording().width, replay_->Recording().height);
    return true;
  }

 private:
  void Draw() {
    if (window_->Minimised() || !window_->MakeCurrent()) return;
    if (sceneReady_) scene_.Draw(engine_, window_->Width(), window_->Height());
    else window_->Clear(kSky[0], kSky[1], kSky[2]);
    drawn_ = true;
  }

  Engine& engine_;
  std::unique_ptr<SdlWindow> window_;
  std::optional<InputScriptPlayer> script_;
  FramePacer pacer_;
  AwayPause awayPause_;
  bool away_ = false;
  std::shared_ptr<InputReplayer> replay_;
  InputState ignoredInput_;
  SceneRenderer scene_;
  bool sceneReady_ = false;
  int drawHook_ = 0;
  bool drawn_ = false;
};


}  // namespace

WindowOpener NativeWindowOpener() {
  return [](Engine& engine, const Options& o, std::optional<InputScriptPlayer>& script,
            std::string& whyNot) -> std::unique_ptr<FrameDriver> {
    WindowSettings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.fullscreen = o.fullscreen;
    std::string error;
    WindowFailure failure{};
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(settings, error, failure);
    if (!window) {
      whyNot = failure == WindowFailure::NoDisplay
                   ? "no display was found (" + error + "); run it in a desktop session, or under a virtual one "
                     "with xvfb-run, for a window"
                   : "the display gave the window no GL context (" + error + "); a window needs OpenGL ES 3.0 "
                     "or OpenGL 3.3 (Mesa's drivers: libgl1-mesa-dri)";
      return nullptr;
    }
    Log::Info("window: {}x{} pixels, {}, {}", window->Width(), window->Height(), window->ContextDescription(),
              window->VsyncGranted() ? "vertical sync" : "no vertical sync (frames limited to 60 a second)");
    return std::make_unique<WindowFrames>(engine, std::move(window), std::move(script));
  };
}

}  // namespace sk
