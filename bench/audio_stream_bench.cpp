// Cost of sound playback through the pooled streams: a run of 1,000 short sounds played and completed after
// the pool has warmed up (the objects made during the run are counted and must stay 0), and one frame with
// 100 streams playing (target: at most 50 µs).
#include "app_core/audio/audio_group_manager.h"
#include "app_core/audio/audio_settings_manager.h"
#include "app_core/audio/audio_stream.h"
#include "app_core/audio/audio_stream_manager.h"
#include "app_core/data/data_manager.h"
#include "app_core/data/json_client.h"
#include "app_core/data/json_manager.h"
#include "app_core/pools/pool.h"
#include "app_core/settings/app_core_settings.h"
#include "app_core/time/time_manager.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace sk {
namespace {

struct AudioBenchRig {
  AudioBenchRig() {
    PrefsStore::SetInstance(&store);
    store.AttachTo(engine);
    jsonTemplate = SceneObject::CreateDetached("JsonClient");
    auto* client = jsonTemplate->AddComponent<LibraryJsonClient>();
    engine.CreateObject("TimeManager")->AddComponent<TimeManager>();
    // The managers set themselves up from the settings in use as they are made.
    const std::shared_ptr<AppCoreSettings> previous = AppCoreSettings::IsLoaded() ? AppCoreSettings::Shared() : nullptr;
    auto settings = previous ? std::make_shared<AppCoreSettings>(*previous) : std::make_shared<AppCoreSettings>();
    settings->jsonClient = TemplateComponent<JsonClient>(client);
    settings->customPrefsKeys.clear();
    // Texts of its own, so the protected preferences are on as in the game (the bench writes none).
    settings->encryptedPrefs.privateKey = "bench-private-text20";
    settings->encryptedPrefs.keys = {"bkey0000", "bkey1111", "bkey2222", "bkey3333", "bkey4444",
                                     "bkey5555", "bkey6666", "bkey7777", "bkey8888", "bkey9999"};
    AppCoreSettings::SetInstance(settings);
    engine.CreateObject("JsonManager")->AddComponent<JsonManager>();
    engine.CreateObject("DataManager")->AddComponent<DataManager>();
    AppCoreSettings::SetInstance(previous);
    engine.CreateObject("AudioGroupManager")->AddComponent<AudioGroupManager>();
    engine.CreateObject("AudioSettingsManager")->AddComponent<AudioSettingsManager>();
    streams = engine.CreateObject("AudioStreamManager")->AddComponent<AudioStreamManager>();
  }
  ~AudioBenchRig() { PrefsStore::SetInstance(nullptr); }
  Pool& StreamPool() { return *streams->StreamPool(); }

  // Plays `total` sounds, `atOnce` started each frame, and runs frames until every one has completed.
  void PlayAndComplete(int total, int atOnce, const Asset<SoundClip>& clip) {
    for (int started = 0; started < total;) {
      for (int i = 0; i < atOnce && started < total; ++i, ++started) AudioStream::Play(clip);
      engine.Frame(1.0 / 60);
    }
    while (StreamPool().ActiveCount() > 0) engine.Frame(1.0 / 60);
  }

  Engine engine;
  PrefsStore store;
  std::unique_ptr<SceneObject> jsonTemplate;
  AudioStreamManager* streams = nullptr;
};

void BM_PlayAndComplete1000PooledSounds(benchmark::State& state) {
  AudioBenchRig rig;
  // Two frames long, five started a frame: at most ten play at once, which the pool holds from the start.
  Asset<SoundClip> clip({}, SoundClip::Silence("Blip", 2.0 / 60));
  rig.PlayAndComplete(100, 5, clip);  // warm-up
  const size_t poolBefore = rig.StreamPool().AllCount();
  const size_t objectsBefore = rig.engine.LiveObjectCount();
  const size_t handlesBefore = HandleTable::LiveCount();
  for (auto _ : state) rig.PlayAndComplete(1000, 5, clip);
  const size_t made = (rig.StreamPool().AllCount() - poolBefore) + (rig.engine.LiveObjectCount() - objectsBefore);
  const long handles = static_cast<long>(HandleTable::LiveCount()) - static_cast<long>(handlesBefore);
  state.counters["objects_made"] = static_cast<double>(made);
  state.counters["engine_objects_delta"] = static_cast<double>(handles);
  state.counters["pool_size"] = static_cast<double>(rig.StreamPool().AllCount());
  std::printf("audio: 1,000 pooled sounds x %lld runs made %zu objects after warm-up (engine objects %+ld, pool %zu)\n",
              static_cast<long long>(state.iterations()), made, handles, rig.StreamPool().AllCount());
}
BENCHMARK(BM_PlayAndComplete1000PooledSounds)->Unit(benchmark::kMillisecond);

void BM_FrameWith100PlayingStreams(benchmark::State& state) {
  AudioBenchRig rig;
  Asset<SoundClip> clip({}, SoundClip::Silence("Loop", 1.0));
  for (int i = 0; i < 100; ++i) AudioStream::Play(clip, {.loop = true});
  rig.engine.Frame(1.0 / 60);  // starts the copies the pool had to add
  if (rig.StreamPool().ActiveCount() != 100) state.SkipWithError("not 100 streams playing");
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) rig.engine.Frame(1.0 / 60);
  std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  state.counters["streams"] = static_cast<double>(rig.StreamPool().ActiveCount());
  state.counters["us_per_frame"] = spent.count() / static_cast<double>(state.iterations());
  state.counters["within_50us"] = spent.count() / static_cast<double>(state.iterations()) <= 50.0;
}
BENCHMARK(BM_FrameWith100PlayingStreams)->Unit(benchmark::kMicrosecond);

// Every stream re-applies on a global write; a volume tween does this once a frame.
void BM_GlobalVolumeWriteWith100PlayingStreams(benchmark::State& state) {
  AudioBenchRig rig;
  Asset<SoundClip> clip({}, SoundClip::Silence("Loop", 1.0));
  for (int i = 0; i < 100; ++i) AudioStream::Play(clip, {.loop = true});
  rig.engine.Frame(1.0 / 60);
  AudioSettingsLayer* global = AudioSettingsManager::GlobalLayer();
  float v = 0;
  for (auto _ : state) {
    global->SetVolume(v);
    v = v > 0.9f ? 0.f : v + 0.01f;
  }
}
BENCHMARK(BM_GlobalVolumeWriteWith100PlayingStreams)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sk
