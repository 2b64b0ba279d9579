/*
 * Times frames with SDL's performance counter: Tick moves the reference point, while WaitForFrame
 * measures from it and leaves it alone, so the sleep counts towards the next Tick.
 */
#include "platform/sdl/FrameClock.h"

#include <SDL.h>

#include <algorithm>

namespace velmora {

FrameClock::FrameClock()
    : mLast(SDL_GetPerformanceCounter()), mFrequency(static_cast<double>(SDL_GetPerformanceFrequency())) {}

float FrameClock::Tick(float inMaxStep) {
  const uint64_t now = SDL_GetPerformanceCounter();
  const double seconds = static_cast<double>(now - mLast) / mFrequency;
  mLast = now;
  return std::min(static_cast<float>(seconds), inMaxStep);
}

void FrameClock::WaitForFrame(double inPeriod) const {
  const double waited = static_cast<double>(SDL_GetPerformanceCounter() - mLast) / mFrequency;
  // With a 16.7 ms period and 10 ms gone this sleeps 6 ms; the cast drops the fraction.
  if (waited < inPeriod) SDL_Delay(static_cast<Uint32>((inPeriod - waited) * 1000.0));
}

}  // namespace velmora
