// Input scripts from any bytes: a script either parses into time-sorted events with finite values and valid
// line numbers, or gives one error line "fuzz.txt:N: ..." naming a line of the text and no events. A parsed
// script plays to its end in a bounded number of frames, and every press and release it holds shows in a
// frame of its own.
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "fuzz_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sk::fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk;
  using namespace sk::fuzz;
  using Kind = InputScriptEvent::Kind;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;

  InputScriptResult result = ParseInputScript(text, "fuzz.txt");
  if (!result.ok()) {
    Check(result.events.empty(), "a failed parse kept events");
    CheckErrorLine(result.error, "fuzz.txt:");
    const std::string_view rest = std::string_view(result.error).substr(9);
    int line = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), line);
    Check(ec == std::errc() && *end == ':' && line >= 1 && line <= lines, "an error naming no line of the text",
          result.error);
    return 0;
  }

  const std::vector<InputScriptEvent>& events = result.events;
  for (size_t i = 0; i < events.size(); ++i) {
    const InputScriptEvent& e = events[i];
    Check(std::isfinite(e.time) && e.time >= 0.0, "an event time that is negative or not finite");
    Check(i == 0 || events[i - 1].time <= e.time, "events out of time order");
    Check(e.line >= 1 && e.line <= lines, "an event naming no line of the text");
    Check(std::isfinite(e.position.x) && std::isfinite(e.position.y), "an event position that is not finite");
    Check(e.frameDelay == 0 || e.frameDelay == 1, "a frame delay other than 0 or 1");
  }

  // What the player must show: each down while the pointer is up is a press, each up while it is down a
  // release (a down while held is a move; an up while up is nothing).
  int presses = 0, releases = 0;
  bool held = false;
  for (const InputScriptEvent& e : events) {
    if (e.kind == Kind::Down && !held) {
      ++presses;
      held = true;
    } else if (e.kind == Kind::Up && held) {
      ++releases;
      held = false;
    }
  }

  InputScriptPlayer player(events);
  InputState input;
  int shownPresses = 0, shownReleases = 0;
  size_t frame = 0;
  const size_t frameLimit = 3 * events.size() + 3;
  while (!player.Finished() && frame < frameLimit) {
    // The clock steps through the event times, then stays at the last.
    const double now = events.empty() ? 0.0 : events[std::min(frame, events.size() - 1)].time;
    player.Feed(now, input);
    input.BeginFrame();
    shownPresses += input.PointerWentDown();
    shownReleases += input.PointerWentUp();
    ++frame;
  }
  Check(player.Finished(), "a script that does not finish playing");
  // The last events may still be queued: one more frame applies them.
  for (int i = 0; i < 3; ++i) {
    input.BeginFrame();
    shownPresses += input.PointerWentDown();
    shownReleases += input.PointerWentUp();
  }
  Check(shownPresses == presses, "presses lost or added in play",
        std::to_string(shownPresses) + " shown, " + std::to_string(presses) + " in the script");
  Check(shownReleases == releases, "releases lost or added in play",
        std::to_string(shownReleases) + " shown, " + std::to_string(releases) + " in the script");
  return 0;
}
