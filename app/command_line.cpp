/*
 * Turns the program's arguments into an options record, or into a single line of error text, and
 * holds the help text. The parser walks the list once, left to right: each argument is matched
 * against the known option names, and an option that takes a value also consumes the argument
 * after it. Numbers pass through two strict converters that accept a string only when it is a
 * number from start to end; range checks follow at each option. The first error ends the walk, and
 * rules about options that depend on each other are checked only after it.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>

namespace sk {
namespace {

// The end pointer must reach the end of the string, so "2.5s" fails, and the finite check turns
// away "nan", "inf" and overflow such as "1e999". Callers therefore need only compare against
// their range.
bool ToDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// from_chars skips no spaces and takes no plus sign. An empty string or a number too large for T
// comes back as an error, and text left over, as in "12x", leaves p short of the end.
template <class T>
bool ToInt(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// The defaults and ranges quoted here are plain text, so a change to an option in ParseCommandLine
// has to be made here by hand too.
const char* UsageText() {
  return "usage: sunkiss [options]\n"
         "  --headless            no window and no sound device; 1/60 s per frame, as fast as it can\n"
         "  --size WxH            window size (default 540x960); the screen's pixels with --headless\n"
         "  --safe-area T,R,B,L   the interface keeps clear of these pixels at the top, right, bottom and left,\n"
         "                        as of a phone's notch and home bar (default 0,0,0,0)\n"
         "  --fullscreen          start full screen (F11 toggles it in the window)\n"
         "  --mute                start with the sound off\n"
         "  --data-dir DIR        saves and logs (default $XDG_DATA_HOME/sunkiss or ~/.local/share/sunkiss)\n"
         "  --levels PATH         a level file, or a folder of them, instead of the built-in levels\n"
         "  --script FILE         scripted input (TIME tap|down|move X Y, TIME up, TIME key NAME)\n"
         "  --record FILE         write every input event of the run with its frame and each frame's time step\n"
         "  --replay FILE         play a recording's input again (instead of a person, --script or --autoplay)\n"
         "  --watch               with --levels: a level file read again when it changes (key L: at once)\n"

         "  --autoplay            the built-in player plays by itself\n"
         "  --skill S             the built-in player plays as a person of skill S, 0 (first time) to 1 (default)\n"
         "  --seconds S           stop after S seconds\n"
         "  --attempts N          stop after N attempts have reached a result\n"
         "  --trace FILE          the event trace as JSON lines\n"
         "  --trace-every N       also a sample every N frames\n"
         "  --seed N              seed of the random generators\n"
         "  --screenshot T:PATH   headless: save a PNG of the frame at time T (may repeat)\n"
         "  --map FILE.png        draw the levels (--levels, or the built-in ones) from above, and play nothing\n"
         "  --log-level LEVEL     info, warning, error or off\n"
         "  --version, --help\n"
         "Without --headless the game opens a window and plays on real time until the window is closed (or a\n"
         "limit is reached); without a display it says so and the built-in player plays headless. On the\n"
         "headless clock, with neither --seconds nor --attempts, a run stops after 3 attempts or 600 s.\n"
         "Exit status: 0 done as asked, 1 the game could not start, 2 a bad option or file, 3 played but its\n"
         "progress could not be saved. docs/cli.md has the details.\n";
}

// The program's name must not be in args, since element 0 is read as an option like the rest. When
// a single-valued option is repeated, the last one wins.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Returns a copy of the result, which still carries the options set before the error.
  auto fail = [&](const std::string& msg) {
    r.error = msg;
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    // This stays bound to the option's name when value() moves i on, so messages built later still
    // name the option and not its value.
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like: "--trace --mute" makes "--mute" the file
    // name. Moving i keeps the loop from reading the value as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    // A number option's value, or the one line that says what it needs: missing (the option came last) or
    // not such a number.
    std::string expected;
    bool missing = false;
    // Must run before badNumber, which reads what it stores. When it returns false, the || at the
    // call skips the conversion and the range check, so the unset number is never read.
    auto number = [&](const char* what) {
      expected = what;
      missing = !value(v);
      return !missing;
    };
    auto badNumber = [&] {
      return fail(missing ? a + " needs a value: " + expected : a + ": expected " + expected + ", got '" + v + "'");
    };
    // Help and version only set a flag and the walk goes on, so a bad option after --help is still
    // an error.
    if (a == "--headless") o.headless = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--mute") o.mute = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--version") o.version = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--size") {
      if (!value(v)) return fail("--size needs WxH, for example 540x960");
      size_t x = v.find('x');
      int w = 0, h = 0;
      // For "540x960" the x is at 3, giving "540" and "960". A second x, as in "540x960x2", stays
      // in the height and fails there.
      if (x == std::string::npos || !ToInt(v.substr(0, x), w) || !ToInt(v.substr(x + 1), h) || w < 1 || h < 1 ||
          w > 16384 || h > 16384)
        return fail("--size: expected WxH with sizes from 1 to 16384, got '" + v + "'");
      o.width = w;
      o.height = h;
    } else if (a == "--safe-area") {
      if (!value(v)) return fail("--safe-area needs T,R,B,L, for example 88,0,68,0");
      int sides[4] = {0, 0, 0, 0};
      size_t from = 0;
      bool ok = true;
      for (int k = 0; k < 4 && ok; ++k) {
        // The last side runs to the end of the string, so a fifth number leaves "4,5" for it and
        // is refused. A missing comma gives npos, which is tested before substr is called.
        const size_t comma = k < 3 ? v.find(',', from) : v.size();
        ok = comma != std::string::npos && ToInt(v.substr(from, comma - from), sides[k]) && sides[k] >= 0 &&
             sides[k] <= 16384;
        from = comma + 1;
      }
      if (!ok)
        return fail("--safe-area: expected T,R,B,L, four whole numbers of pixels from 0 to 16384 (top, right, "
                    "bottom, left), got '" + v + "'");
      // Reordered from top, right, bottom, left to left, right, bottom, top: 88,0,68,0 becomes {0,
      // 0, 68, 88}.
      o.safeArea = {float(sides[3]), float(sides[1]), float(sides[2]), float(sides[0])};
    } else if (a == "--data-dir") {
      if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
    } else if (a == "--levels") {
      if (!value(o.levels) || o.levels.empty()) return fail("--levels needs a level file or folder");
    } else if (a == "--script") {
      if (!value(o.script) || o.script.empty()) return fail("--script needs a file");
    } else if (a == "--record") {
      if (!value(o.record) || o.record.empty()) return fail("--record needs a file");
    } else if (a == "--watch") {
      o.watch = true;
    } else if (a == "--replay") {
      // An empty name is refused because the checks after the loop take an empty string to mean
      // that the option was not given.
      if (!value(o.replay) || o.replay.empty()) return fail("--replay needs a recording made with --record");

    } else if (a == "--trace") {
      if (!value(o.trace) || o.trace.empty()) return fail("--trace needs a file");
    } else if (a == "--seconds") {
      double s;
      if (!number("a number of seconds >= 0") || !ToDouble(v, s) || s < 0) return badNumber();
      o.seconds = s;
    } else if (a == "--skill") {
      double s;
      if (!number("a number from 0 to 1") || !ToDouble(v, s) || s < 0 || s > 1) return badNumber();
      o.skill = s;
    } else if (a == "--attempts") {
      int n;
      if (!number("a whole number >= 1") || !ToInt(v, n) || n < 1) return badNumber();
      o.attempts = n;
    } else if (a == "--trace-every") {
      int n;
      if (!number("a whole number >= 1") || !ToInt(v, n) || n < 1) return badNumber();
      o.traceEvery = n;
    } else if (a == "--seed") {
      uint64_t n;
      // No range check is needed: for an unsigned type from_chars takes no minus sign, so "-1"
      // fails to convert.
      if (!number("a whole number >= 0") || !ToInt(v, n)) return badNumber();
      o.seed = n;
    } else if (a == "--screenshot") {
      if (!value(v)) return fail("--screenshot needs T:PATH");
      // Splits at the first colon, so the path may hold more of them.
      size_t c = v.find(':');
      ScreenshotRequest s;
      if (c == std::string::npos || !ToDouble(v.substr(0, c), s.time) || s.time < 0 || c + 1 >= v.size())
        return fail("--screenshot: expected T:PATH, for example 2.5:shot.png, got '" + v + "'");
      s.path = v.substr(c + 1);
      o.screenshots.push_back(s);
    } else if (a == "--map") {
      if (!value(o.map) || o.map.empty()) return fail("--map needs a PNG file");
    } else if (a == "--log-level") {
      if (!value(v)) return fail("--log-level needs a value: info, warning, error or off");
      if (!ParseLogLevel(v, o.logLevel))
        return fail("--log-level: expected info, warning, error or off, got '" + v + "'");
    } else {
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  // Checked after the loop so that the order of the options does not matter. With both --script
  // and --autoplay given, the message names --script.
  if (!o.replay.empty() && (!o.script.empty() || o.autoplay))
    return fail("--replay plays the recorded input; it cannot go with " +
                std::string(!o.script.empty() ? "--script" : "--autoplay"));
  if (o.watch && o.levels.empty()) return fail("--watch reads the files of --levels again; give --levels too");
  return r;
}

}  // namespace sk
