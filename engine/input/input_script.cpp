/*
 * Turns script text into a time-ordered event list and replays that list into an InputState. The
 * text goes line by line through one Parser, which splits the words, looks the verb up in kVerbs
 * and appends one event, or two for a tap. The first fault throws away the events gathered so far
 * and leaves a single message. Sorting waits until the last line is read, so lines may stand in
 * any time order. InputScriptPlayer keeps its place in the list and a frame countdown between Feed
 * calls, which is why the number of calls matters as well as the clock.
 */
#include "engine/input/input_script.h"

#include "engine/core/number_text.h"
#include "engine/input/line_words.h"

#include "engine/platform/input_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace sk {
namespace {

using Kind = InputScriptEvent::Kind;

std::string Join(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::string_view w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// One row drives the verb lookup, the argument count check and the form shown in messages. A new
// verb also needs its name in the verb lists spelled out in ParseLine's messages.
struct VerbShape {
  std::string_view verb;
  Kind kind;
  int frameDelayedUp;  // 1 for tap: a Down now and an Up one frame later
  size_t arguments;
  const char* form;
};

constexpr VerbShape kVerbs[] = {
    {"tap", Kind::Down, 1, 2, "TIME tap X Y"},
    {"down", Kind::Down, 0, 2, "TIME down X Y"},
    {"move", Kind::Move, 0, 2, "TIME move X Y"},
    {"up", Kind::Up, 0, 0, "TIME up"},
    {"key", Kind::Key, 0, 1, "TIME key NAME"},
};

const VerbShape* FindVerb(std::string_view word) {
  for (const VerbShape& v : kVerbs) {
    if (v.verb == word) return &v;
  }
  return nullptr;
}

class Parser {
 public:
  explicit Parser(std::string_view fileName) : fileName_(fileName.empty() ? "input script" : fileName) {}

  // Appends the line's events; false (with error_ set) on a fault.
  bool ParseLine(std::string_view line, int lineNumber, std::vector<InputScriptEvent>& out) {
    lineNumber_ = lineNumber;
    // Without a '#', find gives npos and substr keeps the whole line. Cutting before the split
    // lets "1 up#end" read as "1 up".
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) return true;

    double time = 0.0;
    if (!ParseDecimal(words[0], time) || time < 0.0) {
      // A verb first means the time is missing: show the form the line should take.
      if (const VerbShape* v = FindVerb(words[0])) {
        return Fail(fmt::format("expected '{}', got {}", v->form, QuoteForMessage(Join(words))));
      }
      return Fail(fmt::format("bad time {}: expected a non-negative number of seconds", QuoteForMessage(words[0])));
    }
    if (time == 0.0) time = 0.0;  // "-0" reads as 0
    if (words.size() < 2) {
      return Fail(
          fmt::format("expected a verb (tap, down, move, up or key) after the time, got {}", QuoteForMessage(Join(words))));
    }
    const VerbShape* shape = FindVerb(words[1]);
    if (!shape) return Fail(fmt::format("unknown verb {} (expected tap, down, move, up or key)", QuoteForMessage(words[1])));
    // This must come before words[2] and words[3] are read: a tap needs 2 + 2 = 4 words. Surplus
    // words are checked only after the arguments, so a bad coordinate is reported ahead of an
    // extra word.
    if (words.size() < 2 + shape->arguments) {
      return Fail(fmt::format("expected '{}', got {}", shape->form, QuoteForMessage(Join(words))));
    }

    InputScriptEvent event;
    event.time = time;
    event.kind = shape->kind;
    event.line = lineNumber;
    if (shape->kind == Kind::Down || shape->kind == Kind::Move) {
      // ParsePixels has already set error_, so a plain false is enough; a bad X hides a bad Y.
      if (!ParsePixels(words[2], "X", event.position.x) || !ParsePixels(words[3], "Y", event.position.y)) return false;
    } else if (shape->kind == Kind::Key) {
      if (!ParseKeyName(words[2], event.key)) {
        return Fail(fmt::format("unknown key name {} (expected A-Z, 0-9, Up, Down, Left, Right, Space, Enter, "
                                "Escape, Backspace or Tab)",
                                QuoteForMessage(words[2])));
      }
    }
    // For "1 up 5" the limit is 2 + 0 words, so words[2], the "5", is the one named.
    if (words.size() > 2 + shape->arguments) {
      return Fail(fmt::format("unexpected {} after '{}'", QuoteForMessage(words[2 + shape->arguments]), shape->form));
    }

    // Nothing is appended before the whole line has passed, so a faulty line leaves `out` as it
    // was.
    out.push_back(event);
    if (shape->frameDelayedUp > 0) {
      // The Up copies the Down's time and follows it directly, so a stable sort keeps the pair
      // together and in order.
      InputScriptEvent up = event;
      up.kind = Kind::Up;
      up.frameDelay = shape->frameDelayedUp;
      out.push_back(up);
    }
    return true;
  }

  const std::string& Error() const { return error_; }

 private:
  bool ParsePixels(std::string_view word, const char* axis, float& out) {
    double value = 0.0;
    // Pixels are stored as float: beyond its range a finite decimal would turn infinite.
    if (!ParseDecimal(word, value) || std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
      return Fail(fmt::format("bad {} {}: expected a number of pixels", axis, QuoteForMessage(word)));
    }
    out = static_cast<float>(value);
    return true;
  }

  // Returns false in every case, so a caller can record the message and leave in one statement.
  bool Fail(const std::string& message) {
    error_ = fmt::format("{}:{}: {}", fileName_, lineNumber_, message);
    return false;
  }

  std::string fileName_;
  int lineNumber_ = 0;
  std::string error_;
};

}  // namespace

InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName) {
  InputScriptResult result;
  Parser parser(fileName);
  int lineNumber = 0;
  size_t start = 0;
  // With <=, empty text still makes one pass, and so does the empty piece after a final newline;
  // substr accepts a start equal to the size. For "a\n" the starts are 0 and 2, and 3 ends the
  // loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // The counter stays at the largest int, because signed overflow is undefined.
    if (lineNumber < std::numeric_limits<int>::max()) ++lineNumber;
    if (!parser.ParseLine(text.substr(start, end - start), lineNumber, result.events)) {
      result.events.clear();
      result.error = parser.Error();
      return result;
    }
    start = end + 1;
  }
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.time < b.time; });
  return result;
}

// Only a successful read reaches the parser, and its messages then carry the same path as the read
// errors built here.
InputScriptResult LoadInputScript(const std::filesystem::path& path) {
  InputScriptResult result;
  const std::string name = path.string();
  std::string text;
  const InputFileRead read = ReadInputFile(name, text);
  switch (read.status) {
    case InputFileStatus::Ok: return ParseInputScript(text, name);
    case InputFileStatus::Folder: result.error = fmt::format("{}: is a folder, not an input script", name); break;
    case InputFileStatus::CannotOpen: result.error = fmt::format("{}: cannot open the input script", name); break;
    case InputFileStatus::CannotRead: result.error = fmt::format("{}: cannot read the input script", name); break;
    default: result.error = fmt::format("{}: {}", name, DescribeInputFileProblem(read)); break;
  }
  return result;
}

InputScriptPlayer::InputScriptPlayer(std::vector<InputScriptEvent> events) : events_(std::move(events)) {
  // Feed stops at the first event that is not due, so an unsorted list would let a late event
  // block earlier ones behind it.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.time < b.time; });
}

// For two taps at 1.0, the first Feed at or past 1.0 pushes a Down and sets the countdown to 1 for
// its Up. The second pushes that Up and stops at the next Down. The third pushes this Down, and
// the fourth its Up.
void InputScriptPlayer::Feed(double now, InputState& input) {
  if (framesToWait_ > 0) --framesToWait_;
  bool pushedUp = false;
  while (next_ < events_.size()) {
    const InputScriptEvent& e = events_[next_];
    // Below zero, the event still has to pass its time check. At zero its wait has run out and it
    // goes straight to the push; above zero, Feed calls are still owed.
    if (framesToWait_ < 0) {
      // The negated comparison also holds the event back when either time is NaN.
      if (!(e.time <= now)) return;
      // InputState shows one press per frame; holding a new press back here keeps every press of the
      // script down for the frames it asks for.
      if (e.kind == Kind::Down && pushedUp) return;
      if (e.frameDelay > 0) {
        framesToWait_ = e.frameDelay;
        return;
      }
    } else if (framesToWait_ > 0) {
      return;
    }
    switch (e.kind) {
      case Kind::Down: input.PointerDown(InputState::kMousePointerId, e.position); break;
      case Kind::Move: input.PointerMove(InputState::kMousePointerId, e.position); break;
      case Kind::Up:
        input.PointerUp(InputState::kMousePointerId);
        pushedUp = true;
        break;
      case Kind::Key: input.KeyDown(e.key); break;
    }
    // Without this reset a countdown of 0 would carry over, and the following event would skip its
    // time and delay checks.
    framesToWait_ = -1;
    ++next_;
  }
}

}  // namespace sk
