#include "panels/Explanation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "lottery/GameController.h"
#include "platform/Assert.h"

namespace velmora {

std::string FormatOdds(float inValue) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(inValue));
  return buffer;
}

float Explanation::Fractionalization(int inNumerator, int inDenominator) const {
  VELMORA_ASSERT(inNumerator > 0,
                 "Fractionalization needs a positive weight or percentage in the lottery table");
  const float quotient = static_cast<float>(inDenominator) / static_cast<float>(inNumerator);
  // Cut toward zero in floating point: the same tenths as an integer cast, without its overflow for huge
  // odds.
  const float tenths = std::trunc(quotient * 10.0f);
  return tenths / 10.0f;
}

void Explanation::OnCreate() {
  const GameController* found =
      gameController != nullptr ? gameController->GetComponent<GameController>() : nullptr;
  VELMORA_ASSERT(found != nullptr, "give the page the object that carries the GameController");
  const GameController& game = *found;
  denominator = game.GetDenominator();
  barNumerator = game.GetBarNumerator();
  sevenNumerator = game.GetSevenNumerator();
  seven1Numerator = game.GetSeven1Numerator();
  waterMChanceP = game.GetWaterMChanceP();
  cherriesChanceP = game.GetCherriesChanceP();
  waterM1ChanceP = game.GetWaterM1ChanceP();
  cherries1ChanceP = game.GetCherries1ChanceP();

  sort = {waterMChanceP, cherriesChanceP, waterM1ChanceP, cherries1ChanceP};
  std::sort(sort.begin(), sort.end());

  const std::array<std::vector<Object*>*, 4> rows = {&chanceImagesA, &chanceImagesB, &chanceImagesC,
                                                     &chanceImagesD};
  for (size_t i = 0; i < chanceImagesA.size(); ++i) {
    for (std::vector<Object*>* row : rows) {
      if (i < row->size()) (*row)[i]->SetActive(false);
    }
  }
  // Each picture is tested on its own, so equal percentages show every role that has them.
  const std::array<int, 4> byPicture = {waterMChanceP, cherriesChanceP, waterM1ChanceP, cherries1ChanceP};
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t picture = 0; picture < byPicture.size(); ++picture) {
      if (sort[r] == byPicture[picture] && picture < rows[r]->size()) (*rows[r])[picture]->SetActive(true);
    }
  }
  Display();
}

void Explanation::Display() {
  // Summed in 64 bits so that absurdly large weights cannot overflow; such a sum shows as the rarest odds.
  const long long bonusWeight = static_cast<long long>(barNumerator) + sevenNumerator + seven1Numerator;
  const int weight = static_cast<int>(std::min<long long>(bonusWeight, std::numeric_limits<int>::max()));
  SetText(bonusProbabilityText, "1 / " + FormatOdds(Fractionalization(weight, denominator)));
  for (size_t r = 0; r < chancePText.size() && r < sort.size(); ++r)
    SetText(chancePText[r], "1 / " + FormatOdds(Fractionalization(sort[r], 100)));
}

}  // namespace velmora
