// The pace of windowed frames: real deltas as they come, and waits that hold frames to 60 a second wherever
// the vertical sync does not.
#include "engine/platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace sk {
namespace {

constexpr double kF = FramePacer::kFrameTime;

TEST(FramePacer, DeltasAreTheRealTimeBetweenFrameStarts) {
  struct Case {
    const char* name;
    std::vector<double> starts;
    std::vector<double> deltas;
  };
  // In the last case 1.5 comes after 2.0 and gives 0, and 2.01 is then measured from 2.0, not from
  // 1.5, so it gives 0.01 and not 0.51.
  const std::vector<Case> cases = {
      {"the first frame counts as one nominal frame", {5.0}, {kF}},
      {"then each delta is the time since the last start", {5.0, 5.02, 5.05}, {kF, 0.02, 0.03}},
      {"a stall passes as it was (the engine clamps it)", {1.0, 3.5}, {kF, 2.5}},
      {"a clock that steps back gives no time, and the next frame counts from the latest start",
       {2.0, 1.5, 2.01}, {kF, 0.0, 0.01}},
  };
  for (const Case& c : cases) {
    FramePacer pacer(false);
    for (size_t i = 0; i < c.starts.size(); ++i)
      EXPECT_NEAR(pacer.BeginFrame(c.starts[i]), c.deltas[i], 1e-12) << c.name << ", frame " << i;
  }
}

TEST(FramePacer, WithoutSyncFramesWaitForTheirSixtiethOfASecond) {
  FramePacer pacer(false);
  ASSERT_TRUE(pacer.Limiting());
  pacer.BeginFrame(0.0);
  EXPECT_NEAR(pacer.WaitAfter(0.004), kF - 0.004, 1e-12) << "a quick frame waits out the rest of its period";
  pacer.BeginFrame(kF);
  // The second period ends at 2 * kF, so 10 ms into it about 6.7 ms are left.
  EXPECT_NEAR(pacer.WaitAfter(kF + 0.010), kF - 0.010, 1e-12) << "periods follow each other without drift";
  pacer.BeginFrame(2 * kF);
  // The third period ended at 3 * kF, about 0.05, long before 0.2; the wait is held at zero and
  // does not go negative.
  EXPECT_EQ(pacer.WaitAfter(0.2), 0.0) << "a late frame does not wait";
  pacer.BeginFrame(0.2);
  // The period now ends at 0.2 + kF. Counted from the missed ones it would already be over, and
  // frames would rush by without waiting until they caught up.
  EXPECT_NEAR(pacer.WaitAfter(0.201), kF - 0.001, 1e-12)
      << "after a late frame the next period starts from it, not from the missed ones";
}

TEST(FramePacer, AGrantedSyncThatDoesNotBlockIsFoundOut) {
  struct Case {
    const char* name;
    std::vector<double> frameTimes;  // how far apart the frames come with the sync granted, repeated
    int frames;
    bool limiting;
  };
  // One short frame in four still leaves a mean of about 12.8 ms, so single quick frames must not
  // condemn the sync. The slow start repeats through its 300 frames, so the long ones keep
  // returning and must not hide the many short ones.
  const std::vector<Case> cases = {
      {"a 60 Hz sync paces the frames", {kF}, 300, false},
      {"so does a 144 Hz one", {1.0 / 144.0}, 300, false},
      {"a sync that pauses now and then (a busy machine) still paces", {kF, kF, kF, 0.001}, 300, false},
      {"frames a millisecond apart mean the sync does not block", {0.001}, 300, true},
      {"so they do after a slow start of a few long frames (scenes loading)",
       {0.3, 0.3, 0.3, 0.3, 0.3, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001,
        0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001},
       300, true},
      {"and a sync that stops blocking later is found out then", {}, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<double> times = c.frameTimes;
    int frames = c.frames;
    // 3600 frames of kF are 60 seconds, followed by 60 frames of a millisecond. The run is as long
    // as the list, so the index below does not wrap here.
    if (times.empty()) {  // the last case: a minute of paced frames, then none
      times.assign(3600, kF);
      times.insert(times.end(), 60, 0.001);
      frames = static_cast<int>(times.size());
    }
    FramePacer pacer(true);
    double t = 10.0;
    bool limitedEarly = false;
    for (int i = 0; i < frames; ++i) {
      pacer.BeginFrame(t);
      // i counts from zero, so i + 1 is the number of frames begun; a verdict before
      // kSyncProbeFrames of them is too early.
      if (i + 1 < FramePacer::kSyncProbeFrames && pacer.Limiting()) limitedEarly = true;
      // Asked at the very start of a frame, a limiting pacer would have a period to wait out; zero
      // shows that the pace is left to the sync.
      if (!pacer.Limiting()) { EXPECT_EQ(pacer.WaitAfter(t), 0.0) << c.name; }
      // Time is simulated, so even the minute-long case runs without sleeping.
      t += times[static_cast<size_t>(i) % times.size()];
    }
    EXPECT_FALSE(limitedEarly) << c.name << ": judged before a whole run of frames";
    EXPECT_EQ(pacer.Limiting(), c.limiting) << c.name;
  }
}

}  // namespace
}  // namespace sk
