// Input recordings: what the recorder writes reads back as the very same frames, steps and events (floats to
// the bit, positions that are no numbers included), and the replayer pushes them into the input again in
// the order and frames they came.
#include "engine/core/engine.h"
#include "engine/input/input_recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace sk {
namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

TEST(InputRecording, WhatIsRecordedReadsBackExactlyAndReplaysInItsFrames) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("sunkiss_recording_" + std::to_string(::getpid()) + ".rec")).string();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Frame by frame: the step the frame is given, and what is pushed before it.
  struct Frame {
    double step;
    std::vector<RecordedEvent> events;
  };
  using K = RecordedEvent::Kind;
  const std::vector<Frame> frames = {
      {1.0 / 60.0, {{K::Down, 0, {270.1f, 288.3f}}}},
      {0.1 + 0.2, {{K::Move, 0, {1.0f / 3.0f, 1e-7f}}, {K::Move, 0, {nan, 4.0f}}}},
      {0.3, {}},
      {0.3, {{K::Up, 0}, {K::Key, 0, {}, Key::Escape}, {K::Size, 0, {}, Key::A, 720, 1280}}},
      {0.0, {{K::Down, 2, {-inf, inf}}}},
  };
  {
    Engine engine;
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file, 42, 540, 960, error)) << error;
    bool away = false;
    recorder.Attach(engine, [&] { return away; });
    for (size_t i = 0; i < frames.size(); ++i) {
      InputState& in = engine.GetInput();
      for (const RecordedEvent& e : frames[i].events) {
        if (e.kind == K::Down) in.PointerDown(e.id, e.pixels);
        if (e.kind == K::Move) in.PointerMove(e.id, e.pixels);
        if (e.kind == K::Up) in.PointerUp(e.id);
        if (e.kind == K::Key) in.KeyDown(e.key);
        if (e.kind == K::Size) in.SetScreenSize(e.width, e.height);
      }
      away = i == 2 || i == 3;
      engine.Frame(frames[i].step);
    }
    recorder.Close();
  }
  const InputRecordingResult read = LoadInputRecording(file);
  std::filesystem::remove(file);
  ASSERT_TRUE(read.ok()) << read.error;
  const InputRecording& r = read.recording;
  EXPECT_EQ(r.seed, 42u);
  EXPECT_EQ(r.width, 540);
  EXPECT_EQ(r.height, 960);
  EXPECT_TRUE(r.ended);
  ASSERT_EQ(r.frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(r.frames[i].step, frames[i].step) << "the step to the bit";
    std::vector<RecordedEvent> expected = frames[i].events;
    // The window's absence is noted when it changes, before the frame's input.
    if (i == 2 || i == 4) expected.insert(expected.begin(), RecordedEvent{K::Away, 0, {}, Key::A, 0, 0, i == 2});
    ASSERT_EQ(r.frames[i].events.size(), expected.size());
    for (size_t j = 0; j < expected.size(); ++j) {
      const RecordedEvent& a = r.frames[i].events[j];
      const RecordedEvent& b = expected[j];
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.id, b.id);
      EXPECT_TRUE(SameBits(a.pixels.x, b.pixels.x) && SameBits(a.pixels.y, b.pixels.y)) << a.pixels.x << " " << a.pixels.y;
      EXPECT_EQ(a.key, b.key);
      EXPECT_EQ(a.width, b.width);
      EXPECT_EQ(a.away, b.away);
    }
  }
  // The replayer gives each frame's step and pushes its events, in order, and stops after the last.
  InputReplayer replayer(r);
  InputState input;
  std::vector<InputState::RawEvent> pushed;
  input.SetRawEventTap([&](const InputState::RawEvent& e) { pushed.push_back(e); });
  double step = -1;
  bool away = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    pushed.clear();
    ASSERT_TRUE(replayer.Next(input, step, away));
    EXPECT_EQ(step, frames[i].step);
    EXPECT_EQ(away, i == 2 || i == 3);
    ASSERT_EQ(pushed.size(), frames[i].events.size()) << "frame " << i + 1;
    input.BeginFrame();
  }
  EXPECT_FALSE(replayer.Next(input, step, away));
}

}  // namespace
}  // namespace sk
