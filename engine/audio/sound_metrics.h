// Measurements of a rendered clip that tell whether it will sit right in the mix: its peak, how loud it
// feels, and whether it starts, ends or loops with a click. Levels are in dB relative to full scale (dBFS);
// steps are sample-to-sample jumps as a fraction of the clip's peak.
#pragma once

#include "engine/audio/sound_clip.h"

namespace sk {

struct SoundMetrics {
  double seconds = 0;
  double peakDb = -120;      // the largest absolute sample
  // The RMS of the loudest 100 ms window: a short blip and a long chord are judged by their loudest
  // moment, which is what the ear compares when two effects follow each other.
  double loudnessDb = -120;
  double startStep = 0;      // the first sample against silence before it
  double endStep = 0;        // the last sample against silence after it
  double seamStep = 0;       // the jump from the last sample back to the first, when looped
  double largestStep = 0;    // the largest jump inside the clip (a square wave's edges are its own)
};

// Multi-channel clips are measured on the largest channel at each frame. A silent or empty clip measures
// -120 dB with no steps.
SoundMetrics MeasureSound(const SoundClip& clip);

// 20·log10(level), floored at -120 dB.
double LevelToDb(double level);

}  // namespace sk
