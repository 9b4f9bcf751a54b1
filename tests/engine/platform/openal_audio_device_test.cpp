// The heard sound device on OpenAL Soft's own back-ends, so no sound card is needed: the null output for the
// device path, the wave writer for what is actually mixed. OpenAL Soft reads its configuration once per
// process, so each case runs in a child process of its own with its own environment.
#include "engine/platform/openal_audio_device.h"

#include "engine/audio/sound_clip.h"
#include "engine/serial/assets.h"
#include "tests/engine/platform/wave_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace sk::test {
namespace {

namespace fs = std::filesystem;

fs::path TestDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() /
                 (std::string("sunkiss_openal_") + info->name() + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs `body` in a child with the given environment; its status is the child's exit status, and what it
// wrote to `report` (a line per failed check) comes back as text.
struct ChildOutcome {
  int status = -1;
  std::string report;
};
ChildOutcome InChild(const std::vector<std::pair<std::string, std::string>>& env,
                     const std::function<int(std::ostream& report)>& body, const fs::path& reportFile) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    int status = 1;
    {
      std::ofstream report(reportFile);
      status = body(report);
    }
    ::_exit(status);
  }
  ChildOutcome outcome;
  int raw = 0;
  if (pid > 0 && ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
  std::ifstream in(reportFile);
  outcome.report.assign(std::istreambuf_iterator<char>(in), {});
  return outcome;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

#define CHILD_CHECK(cond)                                \
  do {                                                   \
    if (!(cond)) {                                       \
      report << __LINE__ << ": failed: " #cond "\n";     \
      ok = false;                                        \
    }                                                    \
  } while (0)

TEST(OpenAlAudioDevice, PlaysOnTheNullOutputByTheEnginesClock) {
  const fs::path dir = TestDir();
  ChildOutcome r = InChild({{"ALSOFT_DRIVERS", "null"}}, [](std::ostream& report) {
    std::string error;
    auto device = OpenAlAudioDevice::Open(error);
    if (!device) {
      report << "no device: " << error << "\n";
      return 1;
    }
    bool ok = true;
    CHILD_CHECK(std::string(device->Name()).rfind("OpenAL Soft", 0) == 0);
    auto clip = SoundClip::Create("tone", 22050, 1, std::vector<float>(22050 / 2, 0.5f));  // 0.5 s
    const VoiceId a = device->CreateVoice(clip), b = device->CreateVoice(clip);
    CHILD_CHECK(a != 0 && b != 0 && a != b);
    CHILD_CHECK(device->VoiceCount() == 2);
    CHILD_CHECK(device->CreateVoice(nullptr) == 0);

    device->Advance(10.0);
    device->Play(a);
    CHILD_CHECK(device->Status(a) == VoiceStatus::Playing);
    CHILD_CHECK(device->SourcePlaying(a));
    device->Advance(10.2);
    CHILD_CHECK(std::abs(device->Position(a) - 0.2) < 1e-9);
    device->Pause(a);
    device->Advance(11.0);
    CHILD_CHECK(device->Status(a) == VoiceStatus::Paused);
    CHILD_CHECK(!device->SourcePlaying(a));
    CHILD_CHECK(std::abs(device->Position(a) - 0.2) < 1e-9);
    device->Resume(a);
    CHILD_CHECK(device->SourcePlaying(a));
    device->Advance(11.3);
    // By the engine's clock the clip has run out (0.2 + 0.3 s), whatever the mixer has done meanwhile.
    CHILD_CHECK(device->Status(a) == VoiceStatus::Stopped);
    CHILD_CHECK(!device->SourcePlaying(a));

    device->SetLoop(b, true);
    device->SetVolume(b, 2.0f);
    device->SetMute(b, true);
    device->SetSpace(b, VoiceSpace{1.0f, 1.0f, 50.0f, glm::vec3(3, 0, 4)});
    device->SetListener(glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0));
    device->Play(b);
    device->Advance(12.4);
    CHILD_CHECK(device->Status(b) == VoiceStatus::Playing);
    CHILD_CHECK(std::abs(device->Position(b) - 0.1) < 1e-9);
    device->Seek(b, 0.25);
    CHILD_CHECK(std::abs(device->Position(b) - 0.25) < 1e-9);

    device->DestroyVoice(b);
    CHILD_CHECK(device->VoiceCount() == 1);
    device->Play(b);  // a freed voice is unknown and ignored
    CHILD_CHECK(device->Status(b) == VoiceStatus::Stopped);
    CHILD_CHECK(device->TakeNoErrors());
    return ok ? 0 : 1;
  }, dir / "report.txt");
  EXPECT_EQ(r.status, 0) << r.report;
  fs::remove_all(dir);
}

TEST(OpenAlAudioDevice, NoOutputDeviceIsOneLineOfReason) {
  const fs::path dir = TestDir();
  ChildOutcome r = InChild({{"ALSOFT_DRIVERS", "no-such-back-end"}}, [](std::ostream& report) {
    std::string error;
    auto device = OpenAlAudioDevice::Open(error);
    report << error;
    return device ? 1 : 0;
  }, dir / "report.txt");
  EXPECT_EQ(r.status, 0) << "a device opened without any back-end";
  EXPECT_EQ(r.report, "OpenAL Soft opened no output device");
  fs::remove_all(dir);
}

TEST(OpenAlAudioDevice, TheWaveWriterHoldsThePickUpSoundFromTheMomentItPlays) {
  const fs::path dir = TestDir();
  const fs::path wav = dir / "out.wav";
  const fs::path times = dir / "times.txt";
  std::string error;
  auto clip = Assets::Load<SoundClip>("sounds/pickup", &error);
  ASSERT_TRUE(clip) << error;
  {
    // The mixer at the clip's own rate, in one channel: what is written is the clip itself, not a resampling.
    std::ofstream conf(dir / "alsoft.conf");
    conf << "[general]\ndrivers = wave\nfrequency = " << clip->SampleRate()
         << "\nchannels = mono\nsample-type = int16\n[wave]\nfile = " << wav.string() << "\n";
  }
  ChildOutcome r = InChild({{"ALSOFT_CONF", (dir / "alsoft.conf").string()}, {"ALSOFT_DRIVERS", "wave"}},
                           [&](std::ostream& report) {
    std::string error;
    auto device = OpenAlAudioDevice::Open(error);
    if (!device) {
      report << "no device: " << error << "\n";
      return 1;
    }
    const VoiceId voice = device->CreateVoice(clip);
    // Some silence first, so the file shows whether the sound came early.
    while (device->MixerClock() < 0.25) Sleep(0.01);
    const double playedAt = device->MixerClock();
    device->Advance(1.0);
    device->Play(voice);
    while (device->MixerClock() < playedAt + clip->Length() + 0.2) Sleep(0.01);
    std::ofstream(times) << playedAt;
    const bool clean = device->TakeNoErrors();
    device.reset();  // closing the device completes the file
    return clean ? 0 : 1;
  }, dir / "report.txt");
  ASSERT_EQ(r.status, 0) << r.report;

  double playedAt = -1;
  std::ifstream(times) >> playedAt;
  ASSERT_GE(playedAt, 0.25);
  const Wave wave = ReadWave(wav);
  ASSERT_TRUE(wave.error.empty()) << wave.error;
  ASSERT_EQ(wave.rate, clip->SampleRate());

  const ClipMatch match = FindClip(wave, clip->Samples(), 0, wave.Seconds());
  const double at = match.at;
  EXPECT_GT(match.score, 0.95) << "the file does not hold the pick-up sound's shape";
  // The mixer starts a source at its next update, a few milliseconds after the call.
  EXPECT_GE(at, playedAt - 1e-3);
  EXPECT_LE(at, playedAt + 0.05) << "the sound starts " << at << " s into the file, played at " << playedAt;
  EXPECT_LT(Peak(wave, 0, at), 1e-3) << "sound in the file before the voice played";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sk::test
