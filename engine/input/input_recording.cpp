/*
 * Turns a run's input into lines of text and back into calls on an InputState. While recording, a
 * tap on the input collects raw events in a pending list, and a hook at each frame's input step
 * writes them under that frame's number, after any change of time step or away state. Parsing
 * feeds the text line by line to a Parser, which fills in the frames that have no lines of their
 * own, so the result holds one entry per frame. InputReplayer walks those entries and pushes their
 * events in the recorded order. A recorder must be opened before it is attached, and the engine
 * must outlive the attachment.
 */
#include "engine/input/input_recording.h"

#include "engine/core/engine.h"
#include "engine/core/number_text.h"
#include "engine/input/line_words.h"
#include "engine/platform/input_file.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <mutex>
#include <system_error>
#include <type_traits>

namespace sk {
namespace {

using Kind = RecordedEvent::Kind;

constexpr std::string_view kMagic = "sunkiss-recording";
// A frame number beyond what any run reaches (over 4000 years at 60 frames a second): the bound keeps a
// damaged number from asking for a list of frames larger than memory.
constexpr std::uint64_t kMaxFrame = std::uint64_t{1} << 33;
// Reach makes an entry for every frame up to the one named, so this smaller bound limits the
// memory a short file can ask for. Frame 60000000 passes as a number in Frame and is refused in
// Reach.
constexpr std::uint64_t kMaxFramesHeld = 50'000'000;

// Succeeds only when the whole word is a number that fits T: "12x" and "+5" fail, and so does "-1"
// for an unsigned T. On failure `out` may already have been changed, as "12x" leaves 12 in an int,
// so callers must drop it.
template <class T>
bool Number(std::string_view w, T& out) {
  if (w.empty() || w.front() == '+') return false;
  if constexpr (std::is_floating_point_v<T>) {
    // Through the engine's own reading of decimals: the browser's standard library has no floating-point
    // from_chars.
    double v = 0;
    // Checked after narrowing to T, so 1e39 is refused for a float though a double holds it.
    if (!ParseDecimal(w, v) || !std::isfinite(static_cast<T>(v))) return false;
    if constexpr (std::is_same_v<T, float>) {
      // Read as a float directly: through a double first, a float's shortest text could round twice and
      // land one step away from the value the run had.
      out = std::strtof(std::string(w).c_str(), nullptr);
    } else {
      out = v;
    }
    return true;
  } else {
    const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size();
  }
}

// A pointer position as the recorder writes it: a decimal, or the words it writes for the positions that
// are no numbers ("nan", "inf", "-inf"), which the input takes as it took them in the run.
bool Pixel(std::string_view w, float& out) {
  if (w == "nan") out = std::numeric_limits<float>::quiet_NaN();
  else if (w == "inf") out = std::numeric_limits<float>::infinity();
  else if (w == "-inf") out = -std::numeric_limits<float>::infinity();
  else return Number(w, out);
  return true;
}

// Reads one recording, a line at a time: Line for each line until one fails, then Finish, then
// Take, which moves the result out. The lines must come as the magic line, then seed and size in
// either order, then the frames, then an optional end. After a failure only Error is of use, since
// the recording may be half filled.
class Parser {
 public:
  explicit Parser(std::string_view fileName) : file_(fileName.empty() ? "input recording" : fileName) {}

  bool Line(std::string_view line, int number) {
    line_ = number;
    // Without a '#', find gives npos and substr keeps the whole line. Blank and comment lines are
    // skipped before any other check, so the comment the recorder writes above the magic line is
    // accepted, as are comments after the end line.
    const std::vector<std::string_view> w = SplitWords(line.substr(0, line.find('#')));
    if (w.empty()) return true;
    if (!sawMagic_) {
      int version = 0;
      if (w.size() != 2 || w[0] != kMagic || !Number(w[1], version))
        return Fail(fmt::format("not an input recording: the first line must be '{} {}', got {}", kMagic,
                                InputRecording::kVersion, QuoteForMessage(line)));
      if (version != InputRecording::kVersion)
        return Fail(fmt::format("recording format {} is not known (this game reads format {})", version,
                                InputRecording::kVersion));
      sawMagic_ = true;
      return true;
    }
    if (ended_) return Fail(fmt::format("nothing may follow the end line, got {}", QuoteForMessage(line)));
    if (w[0] == "seed") {
      if (w.size() != 2 || !Number(w[1], rec_.seed)) return Fail(fmt::format("expected 'seed N', got {}", QuoteForMessage(line)));
      sawSeed_ = true;
      return HeaderBeforeFrames("seed");
    }
    if (w[0] == "size") {
      if (w.size() != 3 || !Size(w[1], w[2], rec_.width, rec_.height))
        return Fail(fmt::format("expected 'size W H' with sizes of 1 or more, got {}", QuoteForMessage(line)));
      sawSize_ = true;
      return HeaderBeforeFrames("size");
    }
    // At least one of the two is missing here, and the message names seed first when both are.
    if (!sawSeed_ || !sawSize_)
      return Fail(fmt::format("the '{}' line must come before the first frame", sawSeed_ ? "size" : "seed"));
    if (w[0] == "end") {
      std::uint64_t frame = 0;
      if (w.size() != 2 || !Frame(w[1], frame)) return Fail(fmt::format("expected 'end FRAME', got {}", QuoteForMessage(line)));
      // Frames after the last written line exist only through this call: with a single step line
      // at frame 1 and "end 600", the list grows to 600 frames, all with that step.
      if (!Reach(frame)) return false;
      ended_ = true;
      rec_.ended = true;
      return true;
    }
    std::uint64_t frame = 0;
    if (!Frame(w[0], frame))
      return Fail(fmt::format("expected a frame number (1 or more) or seed, size or end, got {}", QuoteForMessage(line)));
    if (w.size() < 2) return Fail(fmt::format("frame {} says nothing: expected a step or an event", frame));
    if (!Reach(frame)) return false;
    const std::string_view verb = w[1];
    if (verb == "step") {
      double step = 0;
      if (w.size() != 3 || !Number(w[2], step) || !std::isfinite(step) || step < 0)
        return Fail(fmt::format("expected 'FRAME step SECONDS' with SECONDS >= 0, got {}", QuoteForMessage(line)));
      // Reach has just built the frames up to this one with the old step, so the new step is kept
      // for later frames and also written over this one. After "1 step 0.016" and "5 step 0.02",
      // frames 1 to 4 have 0.016, and frame 5 and those after it have 0.02.
      step_ = step;
      haveStep_ = true;
      rec_.frames.back().step = step;
      return true;
    }
    if (!haveStep_) return Fail(fmt::format("frame {} has an event before the first step line", frame));
    RecordedEvent e;
    if (verb == "down" || verb == "move") {
      e.kind = verb == "down" ? Kind::Down : Kind::Move;
      if (w.size() != 5 || !Number(w[2], e.id) || !Pixel(w[3], e.pixels.x) || !Pixel(w[4], e.pixels.y))
        return Fail(fmt::format("expected 'FRAME {} ID X Y', got {}", verb, QuoteForMessage(line)));
    } else if (verb == "up") {
      e.kind = Kind::Up;
      if (w.size() != 3 || !Number(w[2], e.id)) return Fail(fmt::format("expected 'FRAME up ID', got {}", QuoteForMessage(line)));
    } else if (verb == "key") {
      e.kind = Kind::Key;
      if (w.size() != 3 || !ParseKeyName(w[2], e.key))
        return Fail(fmt::format("expected 'FRAME key NAME' with a key's name, got {}", QuoteForMessage(line)));
    } else if (verb == "size") {
      e.kind = Kind::Size;
      if (w.size() != 4 || !Size(w[2], w[3], e.width, e.height))
        return Fail(fmt::format("expected 'FRAME size W H' with sizes of 1 or more, got {}", QuoteForMessage(line)));
    } else if (verb == "level") {
      int level = 0;
      if (w.size() != 3 || !Number(w[2], level) || level < 1)
        return Fail(fmt::format("expected 'FRAME level N' with N >= 1, got {}", QuoteForMessage(line)));
      // The first level line wins and later ones are checked but ignored; 0 can mean "none"
      // because N is at least 1. It returns before the push below, since a level is not an event
      // to replay.
      if (rec_.startLevel == 0) rec_.startLevel = level;
      return true;
    } else if (verb == "away") {
      e.kind = Kind::Away;
      if (w.size() != 3 || (w[2] != "on" && w[2] != "off"))
        return Fail(fmt::format("expected 'FRAME away on' or 'FRAME away off', got {}", QuoteForMessage(line)));
      e.away = w[2] == "on";
    } else {
      return Fail(fmt::format("unknown event {} (expected step, down, move, up, key, size, away or level)", QuoteForMessage(verb)));
    }
    rec_.frames.back().events.push_back(e);
    return true;
  }

  // A missing end line is no failure: the frames read so far are kept and rec_.ended stays false.
  bool Finish() {
    if (!sawMagic_) return Fail(fmt::format("not an input recording: it is empty (expected '{} {}')", kMagic,
                                            InputRecording::kVersion));
    if (rec_.frames.empty()) return Fail("the recording holds no frame");
    return true;
  }

  InputRecording Take() { return std::move(rec_); }
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& message) {
    // line_ keeps its value after the last line, so a failure found by Finish names the last line
    // of the text.
    error_ = line_ > 0 ? fmt::format("{}:{}: {}", file_, line_, message) : fmt::format("{}: {}", file_, message);
    return false;
  }
  bool HeaderBeforeFrames(const char* what) {
    if (!rec_.frames.empty()) return Fail(fmt::format("the '{}' line must come before the first frame", what));
    return true;
  }
  static bool Size(std::string_view a, std::string_view b, int& w, int& h) {
    return Number(a, w) && Number(b, h) && w >= 1 && h >= 1;
  }
  bool Frame(std::string_view word, std::uint64_t& frame) {
    return Number(word, frame) && frame >= 1 && frame <= kMaxFrame;
  }
  // Frames are listed in order: the frames up to `frame` exist afterwards, each with the step in force.
  bool Reach(std::uint64_t frame) {
    // The list's size is also the number of its last frame, so an equal number is allowed and adds
    // more events to that frame. After success, frames.back() is the frame asked for, which the
    // callers in Line rely on.
    if (frame < rec_.frames.size())
      return Fail(fmt::format("frame {} comes after frame {}: frames never go back", frame, rec_.frames.size()));
    if (frame > kMaxFramesHeld) return Fail(fmt::format("frame {} is beyond what a run can reach", frame));
    while (rec_.frames.size() < frame) rec_.frames.push_back({step_, {}});
    return true;
  }

  std::string file_;
  int line_ = 0;
  std::string error_;
  InputRecording rec_;
  bool sawMagic_ = false, sawSeed_ = false, sawSize_ = false, ended_ = false, haveStep_ = false;
  double step_ = 0;
};

}  // namespace

InputRecordingResult ParseInputRecording(std::string_view text, std::string_view fileName) {
  InputRecordingResult result;
  Parser parser(fileName);
  int number = 0;
  size_t start = 0;
  bool ok = true;
  // With "<=" an empty text still gives one empty line, and a text ending in a newline gives a
  // last empty one, which Line skips. A last line without a newline sets start to size + 1, which
  // ends the loop.
  while (ok && start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Stops counting at the largest int instead of overflowing.
    if (number < std::numeric_limits<int>::max()) ++number;
    ok = parser.Line(text.substr(start, end - start), number);
    start = end + 1;
  }
  if (ok) ok = parser.Finish();
  // The half-read recording stays behind in the parser, so a failed result holds only the error
  // and a default recording.
  if (!ok) {
    result.error = parser.Error();
    return result;
  }
  result.recording = parser.Take();
  return result;
}

InputRecordingResult LoadInputRecording(const std::string& path) {
  std::string text;
  const InputFileRead read = ReadInputFile(path, text);
  if (read.ok()) return ParseInputRecording(text, path);
  InputRecordingResult result;
  result.error = read.status == InputFileStatus::Folder ? fmt::format("{}: is a folder, not an input recording", path)
                                                        : fmt::format("{}: {}", path, DescribeInputFileProblem(read));
  return result;
}

// ---- recording ----

bool InputRecorder::Open(const std::string& path, std::uint64_t seed, int width, int height, std::string& error) {
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    error = fmt::format("cannot write the input recording '{}'", path);
    return false;
  }
  out_ << "# sunkiss input recording: each frame's time step and the input pushed before it (docs/cli.md)\n"
       << kMagic << ' ' << InputRecording::kVersion << '\n'
       << "seed " << seed << '\n'
       << "size " << width << ' ' << height << '\n';
  // Flushed at once, so the header is on file even if the run is killed before its first frame.
  out_.flush();
  return true;
}

void InputRecorder::Attach(Engine& engine, std::function<bool()> away) {
  // Does nothing without an open file, or when already attached: a second tap would replace the
  // first, and a second hook would write each frame twice.
  if (!out_.is_open() || engine_) return;
  engine_ = &engine;
  away_ = std::move(away);
  // The tap runs under the input's lock and on the pushing thread, so it only copies the event
  // into pending_; the file is left to the frame hook. Events queued before this call are not
  // seen.
  engine.GetInput().SetRawEventTap([this](const InputState::RawEvent& raw) {
    RecordedEvent e;
    switch (raw.kind) {
      case InputState::RawEvent::Kind::Down: e.kind = Kind::Down; break;
      case InputState::RawEvent::Kind::Move: e.kind = Kind::Move; break;
      case InputState::RawEvent::Kind::Up: e.kind = Kind::Up; break;
      case InputState::RawEvent::Kind::Key: e.kind = Kind::Key; break;
      case InputState::RawEvent::Kind::Size: e.kind = Kind::Size; break;
    }
    e.id = raw.id;
    e.pixels = raw.pixels;
    e.key = raw.key;
    e.width = raw.width;
    e.height = raw.height;
    std::lock_guard lock(pendingMutex_);
    pending_.push_back(e);
  });
  hook_ = engine.AddHook(FrameStage::Input, [this] { OnFrameInput(); });
}

// fmt's "{}" writes a float or double with the shortest digits that read back to the same value,
// which is what lets a replay repeat it exactly.
void InputRecorder::Write(std::uint64_t frame, const RecordedEvent& e) {
  switch (e.kind) {
    case Kind::Down: out_ << fmt::format("{} down {} {} {}\n", frame, e.id, e.pixels.x, e.pixels.y); break;
    case Kind::Move: out_ << fmt::format("{} move {} {} {}\n", frame, e.id, e.pixels.x, e.pixels.y); break;
    case Kind::Up: out_ << fmt::format("{} up {}\n", frame, e.id); break;
    case Kind::Key: out_ << fmt::format("{} key {}\n", frame, KeyName(e.key)); break;
    case Kind::Size: out_ << fmt::format("{} size {} {}\n", frame, e.width, e.height); break;
    case Kind::Away: out_ << fmt::format("{} away {}\n", frame, e.away ? "on" : "off"); break;
  }
}

void InputRecorder::OnFrameInput() {
  const TimeState& t = engine_->GetTime();
  const std::uint64_t frame = t.frameCount;
  bool wrote = false;
  // The step goes first because the parser refuses an event before the first step line. lastStep_
  // starts at -1, which differs from a step of 0 or more, so the first frame writes its step.
  // Steps of 0.016, 0.016 and 0.02 give lines for frames 1 and 3 only.
  if (t.realDeltaTime != lastStep_) {
    lastStep_ = t.realDeltaTime;
    out_ << fmt::format("{} step {}\n", frame, t.realDeltaTime);
    wrote = true;
  }
  if (const bool away = away_ && away_(); away != lastAway_) {
    lastAway_ = away;
    RecordedEvent e;
    e.kind = Kind::Away;
    e.away = away;
    Write(frame, e);
    wrote = true;
  }
  std::vector<RecordedEvent> events;
  {
    std::lock_guard lock(pendingMutex_);
    // Swapping keeps the lock short: a pushing thread waits here while holding the input's own
    // lock, so writing the file inside this block would stall the input as well.
    events.swap(pending_);
  }
  for (const RecordedEvent& e : events) Write(frame, e);
  // A frame that wrote nothing skips the flush.
  if (wrote || !events.empty()) out_.flush();
}

void InputRecorder::NoteLevel(int level) {
  // A level noted before Attach or after Close is dropped.
  if (!engine_ || !out_.is_open()) return;
  const std::uint64_t frame = engine_->GetTime().frameCount;
  out_ << fmt::format("{} level {}\n", frame > 0 ? frame : 1, level);
  out_.flush();
}

void InputRecorder::Close() {
  if (engine_) {
    engine_->RemoveHook(hook_);
    // The tap captures this recorder, so it must be gone before the recorder is. Setting an empty
    // one takes the input's lock and so waits for a tap still running on another thread.
    engine_->GetInput().SetRawEventTap({});
    // A run that made no frame has nothing to replay, and its file says so by lacking the end line.
    if (out_.is_open() && engine_->GetTime().frameCount > 0) out_ << "end " << engine_->GetTime().frameCount << '\n';
    // Makes a second Close, such as the destructor's after an explicit one, skip the hook and the
    // end line.
    engine_ = nullptr;
  }
  if (out_.is_open()) out_.close();
}

// ---- replaying ----

bool InputReplayer::Next(InputState& input, double& step, bool& away) {
  // At the end, `step` and `away` are left as the caller had them.
  if (Finished()) return false;
  const RecordedFrame& f = recording_.frames[next_++];
  // The events are only queued here, so the caller must run the input's BeginFrame afterwards for
  // them to show. They go through the same methods as live input, so the same rules for refused
  // values and held-back presses apply again.
  for (const RecordedEvent& e : f.events) {
    switch (e.kind) {
      case Kind::Down: input.PointerDown(e.id, e.pixels); break;
      case Kind::Move: input.PointerMove(e.id, e.pixels); break;
      case Kind::Up: input.PointerUp(e.id); break;
      case Kind::Key: input.KeyDown(e.key); break;
      case Kind::Size: input.SetScreenSize(e.width, e.height); break;
      case Kind::Away: away_ = e.away; break;
    }
  }
  step = f.step;
  // The recording holds only changes, so the state is carried from frame to frame: with "10 away
  // on" and "14 away off", frames 10 to 13 report true.
  away = away_;
  return true;
}

}  // namespace sk
