// The tween manager: the engine's system that owns every tween's record and plays them each frame.
#pragma once

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sk {

// The engine's system (Engine::System<TweenManager>()), made on first use and updated from the engine's
// tween stages (scaled, then unscaled). It goes away with its engine. Records live in fixed chunks that are
// reused by generation, so steady play allocates nothing.
namespace detail {
struct FaultInjection;
}

class TweenManager final : public EngineSystem {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The current engine's manager; null, with an error line naming `what`, when no engine runs.
  static TweenManager* ForCurrentEngine(const char* what);
  static size_t LiveManagerCount();

  // Advances every tween of that time kind; the engine's hooks call it once per frame each.
  void Update(double deltaSeconds, bool unscaled);

  // Tweens not yet ended, those inside sequences included.
  size_t ActiveCount() const { return active_; }
  // Records made so far; flat once play has warmed up.
  size_t RecordCapacity() const;
  // Ends every tween linked to the object; a scene object also matches tweens of its own components (its
  // transform). Returns how many ended.
  int KillTweensOf(const Object* target, bool complete = false);
  int KillAll(bool complete = false);

  // Empty when the records are sound: each is free, listed or held by its sequence (and only one of the free
  // or listed ways once), the sequences and their children name each other, the active count matches the
  // playing records, and each callback node is free or used by one record; else what is wrong, one line per
  // fault.
  std::string Validate() const override;

  // ---- for the tween makers (engine/tween/tweens.cpp) ----
  // A new record of the kind, playing, with the default ease; null record pointer when the duration is bad.
  std::pair<Tween, detail::TweenRecord*> Create(detail::TweenKind kind, float duration, const char* what);

 private:
  friend class Tween;
  friend struct detail::FaultInjection;  // the checks' tests break records on purpose
  enum class SeekResult { Running, Ended, Gone };

  static TweenManager* FromId(uint32_t id);
  detail::TweenRecord& Rec(uint32_t i) const;
  detail::CallbackNode& Node(uint32_t n) const;
  detail::TweenRecord* Find(const Tween& h) const;
  uint32_t Generation(uint32_t i) const;
  bool Alive(uint32_t i, uint32_t generation) const;

  SeekResult Seek(uint32_t i, double local, bool topLevel);
  void ApplyAt(uint32_t i, double played, bool atEnd);
  void Render(uint32_t i, float eased, int64_t loop);
  void Startup(uint32_t i);
  void DriveSequence(uint32_t i, double s, int64_t loop);
  void DriveChildren(uint32_t i, double s);
  void RewindChildren(uint32_t i);
  bool TargetsAlive(const detail::TweenRecord& r) const;
  bool Fire(uint32_t i, detail::CallbackKind kind, uint32_t generation, bool stopIfEnded);
  void MarkDead(uint32_t i);
  void FireKill(uint32_t i);
  void EndQuietly(uint32_t i);
  void KillRecord(uint32_t i, bool complete);
  void CompleteRecord(uint32_t i);
  void RestartRecord(uint32_t i);
  void SetUnscaled(uint32_t i, bool unscaled);
  void AddCallback(uint32_t i, detail::CallbackKind kind, InlineFn<void()> fn);
  bool Place(uint32_t seq, Tween child, int mode, float at);
  void Compact(int list);
  void Recycle(uint32_t i);
  bool IsPlayingRecord(uint32_t i) const;

  static constexpr uint32_t kChunkShift = 8;
  static constexpr uint32_t kChunkSize = 1u << kChunkShift;

  uint32_t id_ = 0;
  Engine* engine_ = nullptr;
  int hooks_[2] = {0, 0};
  std::vector<std::unique_ptr<detail::TweenRecord[]>> chunks_;
  uint32_t slotCount_ = 1;  // slot 0 is never a tween
  std::vector<uint32_t> freeSlots_;
  std::vector<std::unique_ptr<detail::CallbackNode[]>> nodeChunks_;
  uint32_t nodeCount_ = 1;
  std::vector<uint32_t> freeNodes_;
  std::vector<uint32_t> lists_[2];  // scaled, unscaled: top-level tweens in creation order
  std::vector<uint32_t> scratch_;
  size_t active_ = 0;
  bool updating_ = false;
  bool compactDue_ = false;  // a tween ended, changed clock or joined a sequence since the last compaction
};

// The current engine's manager, for game code.
int KillTweensOf(const Object* target, bool complete = false);
int KillAllTweens(bool complete = false);

}  // namespace sk
