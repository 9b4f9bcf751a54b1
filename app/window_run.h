// The windowed run: the game in an SDL window on real time, drawn every frame, heard through OpenAL Soft
// when a sound device opens (the silent device otherwise; one information line says which). The run is held
// while the window is away (away_pause.h), and ends when the window is closed. RunGame asks the
// opener for a window for every run without --headless; without an opener (the tests' in-process runs), or
// when none opens, the run goes on headless.
#pragma once

#include "app/command_line.h"
#include "app/frame_driver.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sk {

// Null, with `whyNot` (one line, ending in how to get a window), when no window opens; the script is taken
// only by a window that opened.
using WindowOpener = std::function<std::unique_ptr<FrameDriver>(Engine& engine, const Options& options,
                                                                std::optional<InputScriptPlayer>& script,
                                                                std::string& whyNot)>;

// Opens the SDL window (and the sound device) of the executable.
WindowOpener NativeWindowOpener();

}  // namespace sk
