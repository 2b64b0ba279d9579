#include "platform/sdl/FrameClock.h"

#include <SDL.h>

#include <algorithm>

namespace velmora {

FrameClock::FrameClock()
    : mStart(SDL_GetPerformanceCounter()),
      mLast(mStart),
      mFrequency(static_cast<double>(SDL_GetPerformanceFrequency())) {}

float FrameClock::Tick(float inMaxStep) {
  const uint64_t now = SDL_GetPerformanceCounter();
  const double seconds = static_cast<double>(now - mLast) / mFrequency;
  mLast = now;
  return std::min(static_cast<float>(seconds), inMaxStep);
}

double FrameClock::Elapsed() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - mStart) / mFrequency;
}

}  // namespace velmora
