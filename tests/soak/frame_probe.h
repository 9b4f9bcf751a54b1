// Looks at a whole in-process run between its frames: the run's player is swapped for one that calls a probe
// before every frame (so after the previous frame, its write-back included, has ended) and then lets the
// built-in player, or another stand-in, feed the frame's input. The previous player maker comes back when
// the probe goes.
#pragma once

#include "app/frame_input.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

#include <functional>
#include <memory>

namespace sk::test {

// Counters of what the engine holds alive, for runs that must not grow.
struct LiveCounts {
  size_t objects = 0;
  size_t behaviours = 0;
  size_t tweens = 0;
  size_t tweenRecords = 0;
  size_t routines = 0;

  static LiveCounts Of(Engine& engine) {
    LiveCounts c;
    c.objects = engine.LiveObjectCount();
    c.behaviours = engine.BehaviourCount();
    c.routines = engine.Routines().Count();
    if (engine.HasSystem<TweenManager>()) {
      const TweenManager& tweens = engine.System<TweenManager>();
      c.tweens = tweens.ActiveCount();
      c.tweenRecords = tweens.RecordCapacity();
    }
    return c;
  }
  bool operator==(const LiveCounts&) const = default;
};

class FrameProbe {
 public:
  // `beforeFrame(now)` runs before each frame; `inner` makes the player that feeds the input (null: the
  // maker registered now, that is the built-in player).
  explicit FrameProbe(std::function<void(double now)> beforeFrame, AutoplayMaker inner = nullptr)
      : previous_(CurrentAutoplayMaker()) {
    Current() = this;
    beforeFrame_ = std::move(beforeFrame);
    inner_ = inner ? inner : previous_;
    SetAutoplayMaker([]() -> std::unique_ptr<FrameInputSource> { return std::make_unique<Player>(*Current()); });
  }
  ~FrameProbe() {
    SetAutoplayMaker(previous_);
    Current() = nullptr;
  }
  FrameProbe(const FrameProbe&) = delete;
  FrameProbe& operator=(const FrameProbe&) = delete;

 private:
  class Player final : public FrameInputSource {
   public:
    explicit Player(FrameProbe& probe) : probe_(probe), inner_(probe.inner_ ? probe.inner_() : nullptr) {}
    void Feed(double now, InputState& input) override {
      probe_.beforeFrame_(now);
      if (inner_) inner_->Feed(now, input);
    }

   private:
    FrameProbe& probe_;
    std::unique_ptr<FrameInputSource> inner_;
  };

  static FrameProbe*& Current() {
    static FrameProbe* probe = nullptr;
    return probe;
  }

  AutoplayMaker previous_;
  AutoplayMaker inner_ = nullptr;
  std::function<void(double)> beforeFrame_;
};

}  // namespace sk::test
