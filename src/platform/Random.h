#pragma once

#include <cstdint>

namespace velmora {

/// Uniform integers from an inclusive range; every draw of the game goes through one of these.
class Random {
 public:
  virtual ~Random() = default;
  /// A uniform integer in inLow..inHigh, both included. Requires inLow <= inHigh.
  virtual int Range(int inLow, int inHigh) = 0;
};

/// A seeded generator (xoshiro256**) with unbiased range reduction, so a seed gives the same draws
/// everywhere.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(uint64_t inSeed);
  int Range(int inLow, int inHigh) override;
  uint64_t Next();

 private:
  uint64_t mState[4];
};

}  // namespace velmora
