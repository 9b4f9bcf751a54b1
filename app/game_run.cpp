#include "app/game_run.h"

#include "app/attempt_results.h"
#include "app/command_line.h"
#include "app/frame_driver.h"
#include "app/frame_input.h"
#include "app/game_trace.h"
#include "app/replay_frames.h"
#include "app/run_files.h"
#include "app/level_map.h"
#include "app/screenshots.h"
#include "app/trace_file.h"
#include "app_core/analytics/analytics_initializer.h"
#include "app_core/analytics/analytics_manager.h"
#include "app_core/audio/audio_settings_manager.h"
#include "app_core/bootstrap/initializer.h"
#include "app_core/settings/app_core_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_script.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/folder_lock.h"
#include "engine/platform/headless_runner.h"
#include "engine/prefs/prefs_store.h"
#include "engine/serial/assets.h"
#include "engine/serial/json_utility.h"
#include "engine/serial/resources.h"
#include "engine/services/analytics_client.h"
#include "engine/services/event_log.h"
#include "engine/services/social_client.h"
#include "game/flow/game_controller.h"
#include "game/levels/game_scenes.h"
#include "game/levels/level_file.h"
#include "game/levels/level_reload.h"
#include "game/levels/level_watch.h"
#include "game/levels/level_source.h"

#include <filesystem>
#include <memory>
#include <optional>

#ifndef SK_VERSION
#define SK_VERSION "0.0.0"
#endif

namespace sk {
namespace {

// When a run is asked for no limit, it plays a few attempts and stops rather than run forever.
constexpr int kDefaultAttempts = 3;
constexpr double kDefaultSeconds = 600;
// The start-up polls its services for a few frames before it asks for the game scene; a scene that has not
// arrived after this much clock time never will.
constexpr double kGameSceneDeadline = 30;

// The run played as asked, but its progress could not be saved.
constexpr int kUnsavedStatus = 3;

constexpr const char* kStartScene = "InitScene";
constexpr const char* kGameScene = "Game";

std::string SceneFile(const char* scene) { return Assets::FullPath(std::string("scenes/") + scene + ".json"); }

// Everything process-wide that a run changes goes back as it was, however the run ends, so a second run in
// the same process (a test) starts like a fresh application.
class ProcessState {
 public:
  ProcessState() : logLevel_(Log::Level()), network_(AppCoreSettings::Instance().networkManagerEnabled) {
    Initializer::ResetForNewRun();
    AnalyticsManager::ResetForNewRun();
    // The connectivity probe asks a public host about once a second of the clock; on the headless clock,
    // many times faster than real time, that would be dozens of requests a real second.
    AppCoreSettings::Instance().networkManagerEnabled = false;
  }
  // The connectivity probe comes back for a run on real time.
  void RestoreNetwork() { AppCoreSettings::Instance().networkManagerEnabled = network_; }
  ~ProcessState() {
    Initializer::CloseRunStore();
    Initializer::UseStoreInDataDir(false);
    Initializer::ResetForNewRun();
    AnalyticsManager::SetClient(nullptr);
    AnalyticsInitializer::SetSocialClient(nullptr);
    AnalyticsManager::ResetForNewRun();
    Log::SetFile("");
    Log::SetLevel(logLevel_);
    DataDir::Set("");
    LevelSource::ClearLevelOverride();
    LevelReload::Watch(nullptr);
    AppCoreSettings::Instance().networkManagerEnabled = network_;
  }

 private:
  LogLevel logLevel_;
  bool network_;
};

struct Limits {
  std::optional<double> seconds;
  std::optional<int> attempts;
};

// A windowed run goes on until the window is closed, unless a limit is given.
Limits LimitsOf(const Options& o, bool windowed) {
  Limits l{o.seconds, o.attempts};
  if (!l.seconds && !l.attempts && !windowed) {
    l.seconds = kDefaultSeconds;
    l.attempts = kDefaultAttempts;
  }
  return l;
}

// Said on the terminal the first time the save cannot be written; true once said.
bool ReportUnsaved(std::ostream& err) {
  PrefsStore& store = PrefsStore::Instance();
  if (!store.IsWriteFailing()) return false;
  err << "sunkiss: progress not saved: " << store.Backend().Describe() << " cannot be written ("
      << JsonUtility::OneLine(store.Backend().LastError()) << "); what this run wins is lost\n";
  return true;
}

}  // namespace

const char* const kDataFolderName = "sunkiss";

int RunGame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const WindowOpener& openWindow) {
  DataDir::SetAppName(kDataFolderName);
  const ParseResult parsed = ParseCommandLine(args);
  if (!parsed.ok()) {
    err << "sunkiss: " << parsed.error << "\n";
    return 2;
  }
  const Options& o = parsed.options;
  if (o.help) {
    out << UsageText();
    return 0;
  }
  if (o.version) {
    out << "sunkiss " << SK_VERSION << "\n";
    return 0;
  }

  // Every file the run reads is checked before anything is written, so a mistyped path changes nothing.
  std::optional<InputScriptPlayer> script;
  if (!o.script.empty()) {
    InputScriptResult loaded = LoadInputScript(o.script);
    if (!loaded.ok()) {
      err << "sunkiss: " << loaded.error << "\n";
      return 2;
    }
    script.emplace(std::move(loaded.events));
  }
  std::shared_ptr<InputReplayer> replay;
  if (!o.replay.empty()) {
    InputRecordingResult loaded = LoadInputRecording(o.replay);
    if (!loaded.ok()) {
      err << "sunkiss: " << loaded.error << "\n";
      return 2;
    }
    replay = std::make_shared<InputReplayer>(std::move(loaded.recording));
  }
  LevelLoadResult levels;
  if (!o.levels.empty()) {
    levels = LoadLevels(o.levels);
    if (!levels.ok()) {
      err << "sunkiss: " << levels.error << "\n";
      return 2;
    }
  }
  if (!o.map.empty()) return RunLevelMap(o, std::move(levels.levels), out, err);
  std::error_code fsError;
  for (const char* scene : {kStartScene, kGameScene}) {
    if (!std::filesystem::is_regular_file(SceneFile(scene), fsError)) {
      err << "sunkiss: the game scene file '" << SceneFile(scene) << "' is missing\n";
      return 1;
    }
  }
  // The settings name the game's first scene and its stored keys: the framework's defaults do not start
  // this game, so a missing file is said at once rather than after a start-up that never arrives.
  if (const std::string settings = Assets::FullPath(std::string("Resources/") + AppCoreSettings::ResourcesPath() + ".json");
      !std::filesystem::is_regular_file(settings, fsError)) {
    err << "sunkiss: the settings file '" << settings << "' is missing\n";
    return 1;
  }
  // Read now (it is shared, so the game later uses this very copy): a broken file is said on the terminal at
  // once instead of a start-up on the framework's defaults that never reaches the game scene.
  if (std::string error; !Resources::Load<AppCoreSettings>(AppCoreSettings::ResourcesPath(), &error)) {
    err << "sunkiss: " << error << "\n";
    return 1;
  }

  const std::string dataDir = o.dataDir.empty() ? DataDir::Default() : o.dataDir;
  TraceFile traceFile;
  if (!o.trace.empty()) {
    // The trace must never take the place of something the run keeps or reads (it would be emptied).
    if (const std::string own = OwnFileAt(o.trace, {dataDir, o.script, o.levels, Assets::Root(), o.replay});
        !own.empty()) {
      err << "sunkiss: --trace '" << o.trace << "' is " << own << " of this run; give the trace a file of its own\n";
      return 2;
    }
    std::string error;
    if (!traceFile.Open(o.trace, error)) {
      err << "sunkiss: " << error << "\n";
      return 2;
    }
  }
  // Where a run's randomness and screen begin: a replay takes both from its recording, and a recording
  // writes them down, so the two runs play alike.
  const uint64_t seed = replay ? replay->Recording().seed : o.seed.value_or(Random::kDefaultSeed);
  const int screenWidth = replay ? replay->Recording().width : o.width;
  const int screenHeight = replay ? replay->Recording().height : o.height;
  InputRecorder recorder;
  if (!o.record.empty()) {
    if (const std::string own = OwnFileAt(o.record, {dataDir, o.script, o.levels, Assets::Root(), o.replay, o.trace});
        !own.empty()) {
      err << "sunkiss: --record '" << o.record << "' is " << own << " of this run; give the recording a file of its own\n";
      return 2;
    }
    std::string error;
    if (!recorder.Open(o.record, seed, screenWidth, screenHeight, error)) {
      err << "sunkiss: " << error << "\n";
      return 2;
    }
  }

  // Held for the whole run, so it is declared before what the run restores at its end.
  FolderLock dataLock;
  ProcessState restore;
  if (!o.levels.empty()) LevelSource::SetLevelOverride(std::move(levels.levels));
  DataDir::Set(o.dataDir);
  // Prepared here rather than through DataDir::Ensure, whose log line would be a second line on the terminal.
  if (std::string error; !DataDir::Prepare(error)) {
    err << "sunkiss: " << error << "\n";
    return 2;
  }
  {
    // Two runs on one folder would each keep their own progress, and the later writer would throw the
    // other's away: the folder is this run's alone until it ends.
    const std::string dir = DataDir::Get();
    std::string why;
    switch (dataLock.Acquire(DataDir::File(kLockFileName), why)) {
      case FolderLock::Result::Held: break;
      case FolderLock::Result::Busy:
        err << "sunkiss: the data folder '" << dir << "' is in use by another run of the game\n";
        return 2;
      case FolderLock::Result::Failed:
        err << "sunkiss: cannot lock the data folder '" << dir << "' (" << DataDir::File(kLockFileName) << "): " << why
            << "\n";
        return 2;
    }
  }
  // The run's own analytics log, so an in-process run writes to its own data folder even when an earlier run
  // in the same process opened the shared log elsewhere. Both logs are opened before anything else is
  // written: one that cannot be (something other than a file in its place) refuses the run.
  EventLog analyticsLog(DataDir::File(kAnalyticsFileName));
  if (std::string why; !analyticsLog.Open(&why)) {
    err << "sunkiss: " << why << "\n";
    return 2;
  }
  if (std::string why; !Log::SetFile(DataDir::File(kLogFileName), &why)) {
    err << "sunkiss: the log file '" << DataDir::File(kLogFileName) << "' cannot be opened for appending: " << why
        << "\n";
    return 2;
  }
  Log::SetLevel(o.logLevel);
  if (o.watch) {
    std::string error;
    std::vector<std::string> files = LevelFilesOf(o.levels, error);
    LevelReload::Watch(std::make_shared<LevelWatcher>(std::move(files)));
    Log::Info("levels: watching {} for changes (L lays a changed level out at once)", o.levels);
  }
  if (o.seed || replay || !o.record.empty()) Random::Seed(seed);
  if (replay && o.seed && *o.seed != seed)
    Log::Warning("sunkiss: --seed {} is not used: the replay plays with its recording's seed {}", *o.seed, seed);

  AnalyticsClient analytics(analyticsLog);
  SocialClient social(analyticsLog);
  AnalyticsManager::SetClient(&analytics);
  AnalyticsInitializer::SetSocialClient(&social);
  Initializer::UseStoreInDataDir(true);


  traceFile.Begin();
  int status = 0;
  bool unsaved = false;
  {
    Engine engine;
    engine.GetInput().SetScreenSize(screenWidth, screenHeight);
    engine.GetInput().SetSafeArea(o.safeArea);
    RegisterGameScenes(engine.SceneList());

    std::unique_ptr<FrameDriver> frames;
    // Before the window opens, so the window's own first screen size is recorded too.
    recorder.Attach(engine, [&frames] { return frames && frames->Away(); });
    if (!o.headless) {
      std::string whyNot = "no display was found (this run opens no windows)";
      if (openWindow) frames = openWindow(engine, o, script, whyNot);
      if (frames && replay && !frames->UseReplay(replay)) {
        whyNot = "this window cannot play a recording";
        frames.reset();
      }
      if (frames) restore.RestoreNetwork();
      else Log::Warning("sunkiss: {}; {}", whyNot, replay ? "replaying headless" : "playing headless with the built-in player");
    }
    const bool windowed = frames != nullptr;
    if (!frames && replay) frames = std::make_unique<ReplayFrames>(engine, replay);
    if (!frames) frames = std::make_unique<HeadlessFrames>(engine, std::move(script));
    // In a window a person plays; headless without --headless, the built-in player shows the game at work. A
    // replay's input is all in its recording.
    const bool autoplay = !replay && (o.autoplay || (!o.headless && !windowed));
    if (!autoplay && o.skill < 1) Log::Warning("sunkiss: --skill is for the built-in player (--autoplay); ignored");
    if (autoplay && !HasAutoplay()) Log::Warning("sunkiss: this build has no built-in player; nobody touches the screen");
    // A replay ends with its recording.
    const Limits limits = LimitsOf(o, windowed || replay);
    bool muted = !o.mute;

    GameTrace trace(traceFile, o.traceEvery);
    AttemptResults attempts([&out](const AttemptResult& r) { out << FormatAttemptResult(r) << std::endl; });
    bool gameLoaded = false;
    EventToken loaded = engine.OnSceneLoaded.Subscribe([&](const std::string& name) {
      if (name != kGameScene) return;
      gameLoaded = true;
      trace.Attach();
      attempts.Attach();
      // The level is not input: a replay on a save at another level plays another beach, so it is said.
      if (const GameController* game = GameController::Instance()) {
        const int level = game->GetLevel() + 1;
        recorder.NoteLevel(level);
        if (const int recorded = replay ? replay->Recording().startLevel : 0; recorded && recorded != level)
          Log::Warning("sunkiss: the replay begins on level {}, its recording began on level {}: it will not play "
                       "alike (replay on a data folder at level {}; a fresh one is at level 1)",
                       level, recorded, recorded);
      }
    });

    SetAutoplaySkill({o.skill, o.seed.value_or(Random::kDefaultSeed)});
    std::unique_ptr<FrameInputSource> player = autoplay ? MakeAutoplay() : nullptr;
    // Only a headless run asked for pictures opens a GL context of its own.
    std::unique_ptr<Screenshots> shots;
    if (!o.screenshots.empty() && !windowed) shots = std::make_unique<Screenshots>(o.screenshots, screenWidth, screenHeight);
    else if (!o.screenshots.empty()) Log::Warning("sunkiss: --screenshot is for headless runs; no picture is saved");

    if (!engine.LoadScene(kStartScene)) {
      err << "sunkiss: the start-up scene '" << kStartScene << "' did not load\n";
      status = 1;
    }
    while (status == 0) {
      if (limits.seconds && frames->Now() + 1e-9 >= *limits.seconds) break;
      if (limits.attempts && attempts.Count() >= *limits.attempts) break;
      if (player) player->Feed(frames->NextFrameEnd(), engine.GetInput());
      if (!frames->RunFrame()) break;
      trace.AfterFrame();
      if (std::string error; shots && !shots->AfterFrame(engine, frames->Now(), error)) err << "sunkiss: " << error << "\n";
      // Mute is never stored, so --mute is said to the global sound level as soon as it exists.
      if (!muted)
        if (AudioSettingsLayer* sound = AudioSettingsManager::GlobalLayer()) {
          sound->SetMute(true);
          muted = true;
        }
      if (!unsaved) unsaved = ReportUnsaved(err);
      if (!gameLoaded && frames->Now() >= kGameSceneDeadline) {
        err << "sunkiss: the game scene '" << kGameScene << "' did not load (see " << DataDir::File("sunkiss.log")
            << ")\n";
        status = 1;
      }
    }
    engine.OnSceneLoaded.Unsubscribe(loaded);
    recorder.Close();
    if (shots)
      for (const ScreenshotRequest& r : shots->Unreached())
        Log::Warning("sunkiss: --screenshot {}:{} not taken: the run ended at {:.2f} s", r.time, r.path, frames->Now());
    shots.reset();
    frames.reset();
    // The store writes back what is pending while the engine's objects still exist. What it cannot write
    // is lost with the run: said once on the terminal, and the run ends with a status of its own.
    if (PrefsStore& store = PrefsStore::Instance(); store.HasPendingChanges()) store.Save();
    if (!unsaved) unsaved = ReportUnsaved(err);
    unsaved = unsaved && PrefsStore::Instance().HasPendingChanges();
    Initializer::CloseRunStore();
  }
  social.Detach();
  if (status == 0 && unsaved) status = kUnsavedStatus;
  return status;
}

}  // namespace sk
