// Sequences: placement on the timeline, callbacks at their times, loops both ways, and ending early.
#include "tests/engine/tween/tween_fixture.h"

#include <vector>

namespace sk::tween_test {
namespace {

// Builds sequences from tweens, steps them with the fixture's Frames at 60 frames to the second,
// and checks the values reached. Most tests tween a plain float held here, with linear easing so
// that each expected value is simple arithmetic. The tweens capture this object's address, so it
// must stay in place while they run. Once a tween is in a sequence, the sequence drives it, pauses
// it and ends it.
struct Value {
  float v = 0;
  int completions = 0;
  Tween Make(float to, float duration) {
    return TweenFloat([this] { return v; }, [this](float x) { v = x; }, to, duration)
        .SetEase(Ease::Linear)
        .OnComplete([this] { ++completions; });
  }
};

TEST_F(TweenTest, SequencePlacesTweensAndCallbacksOnItsTimeline) {
  Value a, b, c, d;
  std::vector<uint64_t> calls;
  const uint64_t f0 = Time::FrameCount();
  int seqCompletions = 0;
  // Append starts at the current end of the timeline, Join starts together with the last appended
  // tween, and Insert takes an absolute time. The length is 0.5 + 0.25 + 0.5 = 1.25 s; d ends at
  // 0.3 s and adds nothing.
  Tween seq = TweenSequence()
                  .Append(a.Make(1.f, 0.5f))   // 0 .. 0.5
                  .Join(b.Make(1.f, 0.25f))    // 0 .. 0.25
                  .AppendInterval(0.25f)       // to 0.75
                  .AppendCallback([&] { calls.push_back(Time::FrameCount() - f0); })
                  .Append(c.Make(1.f, 0.5f))   // 0.75 .. 1.25
                  .Insert(0.1f, d.Make(1.f, 0.2f))
                  .InsertCallback(1.f, [&] { calls.push_back(Time::FrameCount() - f0); })
                  .OnComplete([&] { ++seqCompletions; });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
  struct Check {
    int frame;
    float a, b, c, d;
  };
  // Frame 15 is 0.25 s: a is halfway, b has just ended, and d is at (0.25 - 0.1) / 0.2 = 0.75.
  // Frame 60 is 1 s, where c is at (1 - 0.75) / 0.5 = 0.5.
  const Check checks[] = {
      {15, 0.5f, 1.f, 0.f, 0.75f},
      {30, 1.f, 1.f, 0.f, 1.f},
      {60, 1.f, 1.f, 0.5f, 1.f},
      {75, 1.f, 1.f, 1.f, 1.f},
  };
  int frame = 0;
  for (const Check& k : checks) {
    // Frames advances by a count, so the absolute frame numbers in the table are turned into
    // differences.
    Frames(k.frame - frame);
    frame = k.frame;
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    EXPECT_NEAR(a.v, k.a, 1e-4f);
    EXPECT_NEAR(b.v, k.b, 1e-4f);
    EXPECT_NEAR(c.v, k.c, 1e-4f);
    EXPECT_NEAR(d.v, k.d, 1e-4f);
  }
  // 0.75 s and 1 s fall on frames 45 and 60, counted from f0.
  EXPECT_EQ(calls, (std::vector<uint64_t>{45, 60}));
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(seqCompletions, 1);
  for (Value* v : {&a, &b, &c, &d}) EXPECT_EQ(v->completions, 1);
}

TEST_F(TweenTest, SequenceLoopsRestartAndYoyo) {
  struct Case {
    LoopType type;
    float aAt75, bAt75;  // 1.25 s: a quarter into the second loop
    float aEnd, bEnd;
    int callbacks;
  };
  // One loop lasts 1 s. At 1.25 s Restart is at 0.25 s again, so a is 0.5 and b is back at 0. Yoyo
  // runs backwards from 1 s to 0.75 s, so a is still 1 and b has dropped to 0.5; it finishes with
  // both at 0.
  for (const Case& k : {Case{LoopType::Restart, 0.5f, 0.f, 1.f, 1.f, 2}, Case{LoopType::Yoyo, 1.f, 0.5f, 0.f, 0.f, 1}}) {
    SCOPED_TRACE(k.type == LoopType::Yoyo ? "yoyo" : "restart");
    Value a, b;
    int callbacks = 0;
    Tween seq = TweenSequence()
                    .Append(a.Make(1.f, 0.5f))
                    .AppendCallback([&] { ++callbacks; })
                    .Append(b.Make(1.f, 0.5f))
                    .SetLoops(2, k.type);
    Frames(75);
    EXPECT_NEAR(a.v, k.aAt75, 1e-4f);
    EXPECT_NEAR(b.v, k.bAt75, 1e-4f);
    Frames(45);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_NEAR(a.v, k.aEnd, 1e-4f);
    EXPECT_NEAR(b.v, k.bEnd, 1e-4f);
    EXPECT_EQ(callbacks, k.callbacks) << "callbacks fire going forward only";
  }
}

TEST_F(TweenTest, EndingASequenceEarly) {
  struct Case {
    const char* name;
    bool complete;
    float aEnd, bEnd;
    int callbacks;
  };
  // The sequence is ended at 0.25 s. Killing leaves a at 0.5 and b untouched and skips the
  // callback; completing moves both to their targets and runs the callback once.
  for (const Case& k : {Case{"killed", false, 0.5f, 0.f, 0}, Case{"completed", true, 1.f, 2.f, 1}}) {
    SCOPED_TRACE(k.name);
    Value a, b;
    int callbacks = 0, kills = 0;
    Tween ta = a.Make(1.f, 0.5f);
    Tween tb = b.Make(2.f, 0.5f).OnKill([&] { ++kills; });
    Tween seq = TweenSequence().Append(ta).AppendCallback([&] { ++callbacks; }).Append(tb);
    Frames(15);
    EXPECT_TRUE(ta.IsActive());
    EXPECT_TRUE(ta.IsPlaying());
    seq.Kill(k.complete);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(ta.IsActive()) << "children end with their sequence";
    EXPECT_FALSE(tb.IsActive());
    EXPECT_NEAR(a.v, k.aEnd, 1e-4f);
    EXPECT_NEAR(b.v, k.bEnd, 1e-4f);
    EXPECT_EQ(callbacks, k.callbacks);
    // OnKill runs once in both cases, even though tb's turn had not yet come.
    EXPECT_EQ(kills, 1);
  }
  // Pausing a sequence pauses what it drives.
  Value a;
  Tween ta = a.Make(1.f, 1.f);
  Tween seq = TweenSequence().Append(ta);
  Frames(30);
  seq.Pause();
  EXPECT_FALSE(ta.IsPlaying());
  // These 30 frames must not count: a waits at 0.5 and needs 30 more after Play to reach 1.
  Frames(30);
  EXPECT_NEAR(a.v, 0.5f, 1e-4f);
  seq.Play();
  Frames(30);
  EXPECT_EQ(a.v, 1.f);
}

TEST_F(TweenTest, SequenceChildWhoseTargetGoesEndsAloneQuietly) {
  Transform* gone = Make("Gone");
  Transform* stays = Make("Stays");
  Tween seq = TweenSequence()
                  .Append(TweenLocalPosition(gone, {1, 0, 0}, 0.5f))
                  .Join(TweenLocalPosition(stays, {2, 0, 0}, 0.5f));
  Frames(10);
  // The object goes a third of the way through the tween, and the pointer must not be used
  // afterwards.
  DestroyNow(&gone->GetObject());
  // 40 frames in total exceed the 30 that 0.5 s needs, so the sequence must have finished and the
  // surviving tween must have reached its target.
  Frames(30);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(stays->LocalPosition(), Vec3(2, 0, 0));
}

}  // namespace
}  // namespace sk::tween_test
