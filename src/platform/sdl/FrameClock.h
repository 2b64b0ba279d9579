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
  /// Sleeps until a frame period has passed since the last Tick: a cap where the display's vertical sync does
  /// not hold the loop back (a virtual display, a driver that ignores it).
  void WaitForFrame(double inPeriod) const;

 private:
  uint64_t mLast;
  double mFrequency;
};

}  // namespace velmora
