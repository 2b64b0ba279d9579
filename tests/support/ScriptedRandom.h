#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Random.h"

namespace velmora::test {

/// Draws for tests. With a script it hands out the given values in order and fails the test on a draw beyond
/// the script or a value outside the asked range; without one it draws from a seeded generator.
class TestRandom final : public Random {
 public:
  /// From now on every draw must come from the script.
  void Script(std::initializer_list<int> inValues) {
    mScripted = true;
    mScript.insert(mScript.end(), inValues);
  }
  void Script(const std::vector<int>& inValues) {
    mScripted = true;
    mScript.insert(mScript.end(), inValues.begin(), inValues.end());
  }
  /// Back to seeded draws; the script must have been used up.
  void Unscript() {
    EXPECT_TRUE(mScript.empty()) << mScript.size() << " scripted draws were never made";
    mScript.clear();
    mScripted = false;
  }
  size_t Remaining() const { return mScript.size(); }
  /// Every range asked for, in order, as "lo..hi".
  const std::vector<std::string>& GetAsked() const { return mAsked; }
  void Reseed(uint64_t inSeed) { mSeeded = SeededRandom(inSeed); }

  int Range(int inLow, int inHigh) override {
    mAsked.push_back(std::to_string(inLow) + ".." + std::to_string(inHigh));
    if (!mScripted) return mSeeded.Range(inLow, inHigh);
    if (mScript.empty()) {
      ADD_FAILURE() << "draw " << mAsked.size() << " (" << inLow << ".." << inHigh
                    << ") goes beyond the script";
      return inLow;
    }
    const int value = mScript.front();
    mScript.pop_front();
    if (value < inLow || value > inHigh) {
      ADD_FAILURE() << "scripted value " << value << " lies outside the asked range " << inLow << ".."
                    << inHigh << " (draw " << mAsked.size() << ")";
    }
    return value;
  }

 private:
  bool mScripted = false;
  std::deque<int> mScript;
  std::vector<std::string> mAsked;
  SeededRandom mSeeded{1};
};

}  // namespace velmora::test
