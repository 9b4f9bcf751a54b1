// `--screenshot T:PATH` in a headless run: an offscreen context of the run's size, opened only when a picture
// is asked for, and the frame at time T (the first frame at or after it) drawn and saved as a PNG. A request
// that cannot be met (no GL, an unwritable file) is said in one line and the run goes on.
#pragma once

#include "app/command_line.h"

#include <memory>
#include <string>
#include <vector>

namespace sk {

class Engine;
class OffscreenGlContext;
class SceneRenderer;

class Screenshots {
 public:
  Screenshots(std::vector<ScreenshotRequest> requests, int width, int height);
  ~Screenshots();

  bool Pending() const { return next_ < requests_.size(); }
  // After each frame: draws and saves every request due by `now`. Returns false if a picture failed.
  bool AfterFrame(Engine& engine, double now, std::string& error);
  // The requests never reached because the run ended first.
  std::vector<ScreenshotRequest> Unreached() const;
  int Saved() const { return saved_; }

 private:
  bool Open(std::string& error);

  std::vector<ScreenshotRequest> requests_;
  std::size_t next_ = 0;
  int width_, height_;
  int saved_ = 0;
  bool failed_ = false;
  std::unique_ptr<OffscreenGlContext> context_;
  std::unique_ptr<SceneRenderer> renderer_;
};

}  // namespace sk
