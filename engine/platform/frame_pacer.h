// The pace of a windowed run's frames on real time. It measures each frame's real delta (the engine clamps
// it to its maxFrameTime) and, where the display's vertical sync does not pace the frames (none asked for,
// none granted, or one granted that does not block, as on a virtual X server), says how long to wait so that
// frames come at most 60 a second.
#pragma once

namespace sk {

class FramePacer {
 public:
  static constexpr double kFrameTime = 1.0 / 60.0;
  // A granted vertical sync is judged on each run of this many frames: when most of them came too soon for
  // a display of up to 240 Hz, the sync does not block and the pacer limits frames from then on.
  static constexpr int kSyncProbeFrames = 30;

  explicit FramePacer(bool vsync) : vsync_(vsync), limiting_(!vsync) {}

  // At the start of each frame, with the real time in seconds (any origin). Returns the time since the
  // previous frame began (0 if the clock went back); kFrameTime for the first frame.
  double BeginFrame(double now);
  // After the frame is shown: seconds to wait before the next frame begins; 0 when the sync paces frames or
  // the frame was late.
  double WaitAfter(double now);

  bool Limiting() const { return limiting_; }

  // Holds the calling thread for that long (the wait WaitAfter asked for); nothing for 0 or less.
  static void Sleep(double seconds);

 private:
  bool vsync_;
  bool limiting_;
  bool started_ = false;
  double last_ = 0;
  double deadline_ = 0;  // when the next frame may begin, while limiting
  int probeFrames_ = 0;
  int probeShort_ = 0;
};

}  // namespace sk
