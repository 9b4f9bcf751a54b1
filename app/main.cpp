// sunkiss: the game's executable. Until the window and the game scenes exist, every run is headless.
#include "app/command_line.h"
#include "engine/core/engine.h"
#include "engine/core/headless_runner.h"
#include "engine/core/input_script.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

#include <fmt/format.h>

#include <cstdio>

#ifndef SK_VERSION
#define SK_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  sk::ParseResult parsed = sk::ParseCommandLine(args);
  if (!parsed.ok()) {
    fmt::print(stderr, "sunkiss: {}\n", parsed.error);
    return 2;
  }
  const sk::Options& o = parsed.options;
  if (o.help) {
    fmt::print("{}", sk::UsageText());
    return 0;
  }
  if (o.version) {
    fmt::print("sunkiss {}\n", SK_VERSION);
    return 0;
  }
  sk::Log::SetLevel(o.logLevel);
  if (o.seed) sk::Random::Seed(*o.seed);

  sk::Engine engine;
  engine.GetInput().SetScreenSize(o.width, o.height);
  sk::HeadlessRunner runner(engine);
  if (!o.script.empty()) {
    sk::InputScriptResult script = sk::LoadInputScript(o.script);
    if (!script.ok()) {
      fmt::print(stderr, "sunkiss: {}\n", script.error);
      return 2;
    }
    runner.SetScript(sk::InputScriptPlayer(std::move(script.events)));
  }
  double seconds = o.seconds.value_or(5.0);
  runner.RunUntilTime(seconds);
  fmt::print("sunkiss: {} frames ({:.2f} s) run headless; the game scenes are not built yet\n", runner.Frames(),
             runner.Now());
  return 0;
}
