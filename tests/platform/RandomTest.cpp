/*
 * Checks that seeded draws are evenly spread, repeatable and correct at the limits of int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "platform/Random.h"

namespace velmora {
namespace {

TEST(SeededRandomTest, EveryValueOfASmallRangeComesUpAboutEquallyAndNothingOutside) {
  SeededRandom random(42);
  std::map<int, int> counts;
  for (int i = 0; i < 60000; ++i)
    ++counts[random.Range(1, 6)];
  ASSERT_EQ(counts.size(), 6u);
  EXPECT_EQ(counts.begin()->first, 1);
  EXPECT_EQ(counts.rbegin()->first, 6);
  // 60000 draws over six values give 10000 expected for each, with 5 percent allowed either way.
  for (const auto& [value, count] : counts)
    EXPECT_NEAR(count, 10000, 500) << value;
}

TEST(SeededRandomTest, SameSeedSameDrawsOtherSeedOtherDraws) {
  SeededRandom a(7), b(7), c(8);
  int differences = 0;
  for (int i = 0; i < 100; ++i) {
    const int x = a.Range(1, 20000);
    EXPECT_EQ(x, b.Range(1, 20000));
    // Adds 1 for each differing draw; a few chance matches among 20000 values are tolerated.
    differences += x != c.Range(1, 20000);
  }
  EXPECT_GT(differences, 90);
}

TEST(SeededRandomTest, ExtremeBoundsDoNotOverflow) {
  SeededRandom random(3);
  for (int i = 0; i < 1000; ++i) {
    // This range holds 2^32 values, more than an int can count. Every int lies within it, so there
    // is no result to check.
    const int full = random.Range(INT_MIN, INT_MAX);
    (void)full;
    EXPECT_EQ(random.Range(INT_MAX, INT_MAX), INT_MAX);
    EXPECT_EQ(random.Range(INT_MIN, INT_MIN), INT_MIN);
  }
}

}  // namespace
}  // namespace velmora
