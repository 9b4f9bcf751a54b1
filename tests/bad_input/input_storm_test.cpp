// An input storm: 1,000 random pointer events a second (presses, moves and releases of the mouse and two
// touches, anywhere on and off the screen, a few not even numbers) for 10 minutes of game time. The run must
// end well, every change of the game's state must be one the game knows, and what the input keeps waiting
// for later frames must stay bounded (a backlog would play minutes-old touches).
#include "game/flow/game_controller.h"
#include "tests/soak/own_folder_run.h"
#include "tests/soak/frame_probe.h"

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>

namespace sk::test {
namespace {

constexpr double kEventsPerSecond = 1000;
constexpr double kStormSeconds = 600;

class StormPlayer final : public FrameInputSource {
 public:
  void Feed(double now, InputState& input) override {
    owed_ += kEventsPerSecond * (now - last_);
    last_ = now;
    const float w = static_cast<float>(input.ScreenWidth()), h = static_cast<float>(input.ScreenHeight());
    std::uniform_real_distribution<float> x(-0.1f * w, 1.1f * w), y(-0.1f * h, 1.1f * h);
    std::uniform_int_distribution<int> kind(0, 9), id(0, 2), odd(0, 99);
    for (; owed_ >= 1; owed_ -= 1) {
      glm::vec2 at{x(rng_), y(rng_)};
      if (odd(rng_) == 0) at.x = std::numeric_limits<float>::quiet_NaN();
      if (odd(rng_) == 0) at.y = std::numeric_limits<float>::infinity();
      const int k = kind(rng_), pointer = id(rng_);
      if (k < 3) input.PointerDown(pointer, at);
      else if (k < 8) input.PointerMove(pointer, at);
      else input.PointerUp(pointer);
      ++sent;
    }
  }
  static inline long sent = 0;

 private:
  std::mt19937 rng_{20261223};
  double owed_ = 0;
  double last_ = 0;
};

class InputStorm : public OwnFolderRun {};

TEST_F(InputStorm, TenMinutesOfAThousandEventsASecondKeepTheGameSound) {
  StormPlayer::sent = 0;
  std::set<std::pair<GameState, GameState>> seen;
  GameController* watched = nullptr;
  EventToken token{};
  GameState state = GameState::WaitingForInput;
  int attempts = 0, results = 0, restarts = 0;
  size_t mostWaiting = 0;
  RunOutcome r;
  {
    FrameProbe probe(
        [&](double) {
          Engine& engine = Engine::Current();
          mostWaiting = std::max(mostWaiting, engine.GetInput().PendingPointerCount());
          GameController* g = GameController::Instance();
          if (g == watched || !g) return;
          watched = g;
          state = g->GetGameState();
          token = g->OnGameStateChanged.Subscribe([&](GameState next) {
            seen.insert({state, next});
            if (next == GameState::Gameplay) ++attempts;
            if (next == GameState::Win || next == GameState::Lose) ++results;
            if (next == GameState::WaitingForInput && (state == GameState::Gameplay || state == GameState::Finish))
              ++restarts;
            state = next;
          });
        },
        []() -> std::unique_ptr<FrameInputSource> { return std::make_unique<StormPlayer>(); });
    r = Run({"--autoplay", "--seconds", "600", "--seed", "3", "--log-level", "warning"});
  }
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GE(StormPlayer::sent, static_cast<long>(kEventsPerSecond * kStormSeconds * 0.99));
  // The game's own transitions, and no other: R and F are keys, which the storm never presses, but the pause
  // page's restart is a touch away (the storm finds the pause button too).
  using S = GameState;
  const std::set<std::pair<S, S>> known = {
      {S::WaitingForInput, S::WaitingForInput}, {S::WaitingForInput, S::Gameplay}, {S::Gameplay, S::Finish},
      {S::Gameplay, S::Lose},  {S::Finish, S::Win}, {S::Finish, S::Lose},
      {S::Win, S::WaitingForInput}, {S::Lose, S::WaitingForInput},
      {S::Gameplay, S::WaitingForInput}, {S::Finish, S::WaitingForInput}};
  for (const auto& [from, to] : seen)
    EXPECT_TRUE(known.count({from, to})) << GameStateName(from) << " -> " << GameStateName(to);
  // The storm presses all the time, so attempts start and end again and again.
  EXPECT_GE(attempts, 3);
  // Every attempt but the last ends, with a result or restarted from the pause page.
  EXPECT_GE(results + restarts, attempts - 1);
  EXPECT_EQ(Lines(r.out).size(), static_cast<size_t>(results)) << r.out;
  // A frame takes at most one press, so events wait while presses come faster; more than a second's worth
  // waiting would be a backlog that grows with the storm's length.
  EXPECT_LE(mostWaiting, static_cast<size_t>(kEventsPerSecond));
  std::ifstream log(DataDir() + "/sunkiss.log");
  for (std::string line; std::getline(log, line);)
    EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
  std::printf("input storm: %ld events, %d attempts, %d results, %d restarts, at most %zu events waiting\n",
              StormPlayer::sent, attempts, results, restarts, mostWaiting);
}

}  // namespace
}  // namespace sk::test
