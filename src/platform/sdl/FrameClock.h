#pragma once

#include <cstdint>

namespace velmora {

/// Measures the time between frames from the system's high-resolution counter.
class FrameClock {
 public:
  FrameClock();
  /// Seconds since the previous call (or since construction), at most inMaxStep: a stall (a dragged window,
  /// a debugger) must not hand the game one huge step.
  float Tick(float inMaxStep = 0.05f);
  /// Seconds since construction.
  double Elapsed() const;

 private:
  uint64_t mStart;
  uint64_t mLast;
  double mFrequency;
};

}  // namespace velmora
