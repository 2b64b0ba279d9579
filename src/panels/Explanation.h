#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace velmora {

/// Writes a float the way the odds are shown: general format, at most seven significant digits, no
/// trailing zeros, no decimal point when whole ("222.2", "1.4", "20").
std::string FormatOdds(float inValue);

/// The odds on the explanation pages: the bonus odds and the four chance-zone rows, rarest first, each with
/// the picture of its role.
class Explanation : public Component {
 public:
  void OnCreate() override;

  /// denominator ÷ numerator cut toward zero to one decimal place. Needs a positive numerator.
  float Fractionalization(int inNumerator, int inDenominator) const;
  /// Writes the bonus odds and the four chance rows.
  void Display();

  Object* gameController = nullptr;  ///< carries the GameController
  Object* bonusProbabilityText = nullptr;
  // One list per row; image 0 shows WaterM, 1 Cherries, 2 WaterM1, 3 Cherries1.
  std::vector<Object*> chanceImagesA;
  std::vector<Object*> chanceImagesB;
  std::vector<Object*> chanceImagesC;
  std::vector<Object*> chanceImagesD;
  std::vector<Object*> chancePText;  ///< the odds texts of the four rows

  // Copied from the lottery table at creation.
  int denominator = 0;
  int barNumerator = 0;
  int sevenNumerator = 0;
  int seven1Numerator = 0;
  int waterMChanceP = 0;
  int cherriesChanceP = 0;
  int waterM1ChanceP = 0;
  int cherries1ChanceP = 0;
  std::array<int, 4> sort{};  ///< the four percentages, ascending
};

}  // namespace velmora
