// A run's input as a text file a person can read: each frame's time step and every pointer, key, screen
// size and window-away event pushed before that frame, so the run can be played again frame for frame with
// the same result. The recorder writes it as the run goes; the parser refuses a damaged file naming its line.
//
//   sunkiss-recording 1        first line: what the file is, and the version of its format
//   seed N                     the shared random generator's seed at the start of the run
//   size W H                   the screen's size in pixels at the start
//   FRAME step SECONDS         this frame's time step, and every later frame's until the next step line
//   FRAME down ID X Y          pointer ID pressed at X Y (pixels, origin bottom-left)
//   FRAME move ID X Y          pointer ID moved to X Y
//   FRAME up ID                pointer ID released
//   FRAME key NAME             a key pressed (names as printed on the key: R, Escape, ...)
//   FRAME size W H             the screen's new size
//   FRAME away on|off          the window went away or came back
//   FRAME level N              the game began on level N (not input: what the replay must start on too)
//   end FRAME                  the run's last frame
//
// Frames count from 1 (the run's first frame) and never go back; '#' starts a comment. Numbers are written
// with all the digits they need, so the replay repeats the very same values.
#pragma once

#include "engine/input/input.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class Engine;

struct RecordedEvent {
  enum class Kind : std::uint8_t { Down, Move, Up, Key, Size, Away };
  Kind kind = Kind::Down;
  int id = 0;                    // Down, Move, Up
  glm::vec2 pixels{0.0f, 0.0f};  // Down, Move
  Key key = Key::A;              // Key
  int width = 0, height = 0;     // Size
  bool away = false;             // Away
  bool operator==(const RecordedEvent&) const = default;
};

struct RecordedFrame {
  double step = 0;
  std::vector<RecordedEvent> events;  // in the order they were pushed
};

struct InputRecording {
  static constexpr int kVersion = 1;
  std::uint64_t seed = 0;
  int width = InputState::kDefaultScreenWidth;
  int height = InputState::kDefaultScreenHeight;
  std::vector<RecordedFrame> frames;  // frames[0] is frame 1
  int startLevel = 0;                 // the level line's N; 0 when the file has none
  bool ended = false;                 // the end line was there (a killed run's file has none)
};

struct InputRecordingResult {
  InputRecording recording;
  // The first fault, one line: "run.rec:12: expected 'FRAME up ID', got '40 up'".
  std::string error;
  bool ok() const { return error.empty(); }
};

// `fileName` only names the text in messages.
InputRecordingResult ParseInputRecording(std::string_view text, std::string_view fileName);
InputRecordingResult LoadInputRecording(const std::string& path);

// Writes a recording while the run plays: every raw event of the engine's input as it is pushed, and, at
// each frame's input step, the frame's step (when it changed) and the away state (when it changed). Lines
// are flushed frame by frame, so a run that is killed keeps what it played.
class InputRecorder {
 public:
  InputRecorder() = default;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  ~InputRecorder() { Close(); }

  // Creates (or empties) the file and writes the header; false with one line in `error`.
  bool Open(const std::string& path, std::uint64_t seed, int width, int height, std::string& error);
  // From the engine's next frame on; `away` says whether the window is away in the frame being made.
  void Attach(Engine& engine, std::function<bool()> away = {});
  // Notes the level the game began on (1-based), in the frame being made.
  void NoteLevel(int level);
  // Writes the end line after the last frame made, and lets the engine go. Nothing after the first call.
  void Close();

 private:
  void OnFrameInput();
  void Write(std::uint64_t frame, const RecordedEvent& e);

  std::ofstream out_;
  Engine* engine_ = nullptr;
  int hook_ = 0;
  std::function<bool()> away_;
  std::mutex pendingMutex_;             // the input may be pushed from any thread
  std::vector<RecordedEvent> pending_;  // pushed since the last input step
  double lastStep_ = -1;
  bool lastAway_ = false;
};

// Plays a recording into a run, frame by frame: Next gives the coming frame's step and pushes its events
// into the input (its away state into `away`); false once the recording has no more frames.
class InputReplayer {
 public:
  explicit InputReplayer(InputRecording recording) : recording_(std::move(recording)) {}
  bool Next(InputState& input, double& step, bool& away);
  bool Finished() const { return next_ >= recording_.frames.size(); }
  const InputRecording& Recording() const { return recording_; }

 private:
  InputRecording recording_;
  size_t next_ = 0;
  bool away_ = false;
};

}  // namespace sk
