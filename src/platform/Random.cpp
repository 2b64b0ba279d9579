/*
 * Expands a seed into four state words and draws integers from them. Range takes as many Next
 * results as it needs, so one call can advance the state more than once.
 */
#include "platform/Random.h"

#include "platform/Assert.h"

namespace velmora {

namespace {

uint64_t SplitMix(uint64_t& ioState) {
  uint64_t z = (ioState += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t inValue, int inBits) {
  // inBits must be 1 to 63, since shifting by 64 is undefined.
  return (inValue << inBits) | (inValue >> (64 - inBits));
}

}  // namespace

SeededRandom::SeededRandom(uint64_t inSeed) {
  uint64_t state = inSeed;
  // Mixing gives four different words even for seed 0; an all-zero state would yield only zeros.
  for (uint64_t& word : mState)
    word = SplitMix(state);
}

uint64_t SeededRandom::Next() {
  const uint64_t result = RotateLeft(mState[1] * 5, 7) * 9;
  const uint64_t t = mState[1] << 17;
  mState[2] ^= mState[0];
  mState[3] ^= mState[1];
  mState[1] ^= mState[2];
  mState[0] ^= mState[3];
  mState[2] ^= t;
  mState[3] = RotateLeft(mState[3], 45);
  return result;
}

int SeededRandom::Range(int inLow, int inHigh) {
  VELMORA_ASSERT(inLow <= inHigh, "Random::Range needs low <= high");
  // Widened to 64 bits so the full int range does not overflow. For 1..6 the span is 6, and a
  // drawn value of 10 gives 1 + 10 % 6 = 5.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(inHigh) - inLow) + 1;
  // Rejection keeps every value equally likely; the zone is the largest multiple of span below 2^64.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  uint64_t value = Next();
  while (value >= limit)
    value = Next();
  return static_cast<int>(static_cast<int64_t>(inLow) + static_cast<int64_t>(value % span));
}

}  // namespace velmora
