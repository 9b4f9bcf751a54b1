// Scripted input: a text file of timed pointer and key events, parsed into a sorted list and played into an
// InputState as the clock passes each event's time. Any bytes parse without harm: a bad line gives one
// error line naming the file and the line.
#pragma once

#include "engine/input/input.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

// One line per event, TIME in seconds since start (a non-negative decimal), X and Y in pixels with the
// origin at the bottom-left; '#' starts a comment anywhere; blank lines and extra whitespace are fine.
//   TIME tap X Y      TIME down X Y      TIME move X Y      TIME up      TIME key NAME
// Verbs are lower case; key names are those of ParseKeyName. Pointer events drive pointer 0, the mouse.
struct InputScriptEvent {
  enum class Kind { Down, Move, Up, Key };

  double time = 0.0;
  Kind kind = Kind::Down;
  glm::vec2 position{0.0f, 0.0f};  // Down and Move
  Key key = Key::A;                 // Key
  // A tap becomes a Down at TIME and an Up at TIME with frameDelay 1: the player pushes that Up on the Feed
  // after the one that pushed the Down, so the press lasts exactly one frame.
  int frameDelay = 0;
  int line = 0;  // 1-based line in the file, for messages
};

struct InputScriptResult {
  // Sorted by time; events with equal times stay in file order. Empty when there is an error.
  std::vector<InputScriptEvent> events;
  // The first fault, one line: "moves.txt:3: expected 'TIME tap X Y', got 'tap 10'".
  std::string error;
  bool ok() const { return error.empty(); }
};

// `fileName` only names the text in messages.
InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName);
// Reads the file and parses it; a file that cannot be read is an error naming the path.
InputScriptResult LoadInputScript(const std::filesystem::path& path);

// Plays a script: call Feed and then InputState::BeginFrame once per frame, at the input step.
class InputScriptPlayer {
 public:
  InputScriptPlayer() = default;
  // Sorts the events by time (stably), so any list plays in time order.
  explicit InputScriptPlayer(std::vector<InputScriptEvent> events);

  // Pushes, in order, every event whose time is at or before `now` (seconds since start). Two things hold
  // the rest back to the next Feed, so the script's order and presses survive: an event with a frame delay
  // (it and everything after it wait its frames), and a Down after an Up pushed in this Feed (InputState
  // shows one press per frame). Two taps at the same time thus become down, up, down, up in four frames.
  void Feed(double now, InputState& input);
  // True once every event has been pushed.
  bool Finished() const { return next_ >= events_.size(); }
  const std::vector<InputScriptEvent>& Events() const { return events_; }

 private:
  std::vector<InputScriptEvent> events_;
  std::size_t next_ = 0;
  // Feed calls still owed by the event at next_ before it may be pushed; -1 while it is not yet due.
  int framesToWait_ = -1;
};

}  // namespace sk
