/*
 * Pays prizes out over several frames so that the pieces do not all appear at once. The three
 * setters only store a count; OnFrame works the counts down and sends every piece through Launch,
 * which spawns it and pushes it off.
 */
#include "playfield/Payout.h"

#include "platform/Assert.h"
#include "platform/Random.h"

namespace velmora {

void Payout::OnFrame() {
  // One unit is one coin from each chute, so a count of 8 gives 16 coins over 8 frames.
  if (coinAmount >= 1) {
    VELMORA_ASSERT(paymentArea.size() >= 2 && paymentArea[0] != nullptr && paymentArea[1] != nullptr,
                   "Payout.paymentArea needs its two chutes");
    VELMORA_ASSERT(coinTemplate != nullptr, "Payout.coinTemplate must be set by the scene");
    Launch(*coinTemplate, paymentArea[0]->GetWorldPosition());
    Launch(*coinTemplate, paymentArea[1]->GetWorldPosition());
    --coinAmount;
  }
  if (greenGemPayout >= 1) PayGem(greenGemPayout, greenGemTemplates);
  if (redGemPayout >= 1) PayGem(redGemPayout, redGemTemplates);
}

void Payout::CoinPayout(int inCoinAmount) {
  coinAmount = inCoinAmount;
}

void Payout::GreenGemPayout(int inGemAmount) {
  greenGemPayout = inGemAmount;
}

void Payout::RedGemPayout(int inGemAmount) {
  redGemPayout = inGemAmount;
}

void Payout::PayGem(int& ioPending, const std::vector<TemplateRef>& inTemplates) {
  VELMORA_ASSERT(paymentArea.size() >= 2 && paymentArea[0] != nullptr && paymentArea[1] != nullptr,
                 "Payout.paymentArea needs its two chutes");
  // The draw is 1 or 2 with equal chance, mapped to entry 0 or 1.
  const Object& chute = *paymentArea[GetRandom().Range(1, 2) == 1 ? 0 : 1];
  if (!inTemplates.empty()) {
    const int count = static_cast<int>(inTemplates.size());
    // With several templates the first is never used: the draw starts at the second.
    const int index = count == 1 ? 0 : GetRandom().Range(1, count - 1);
    Launch(*inTemplates[static_cast<size_t>(index)], chute.GetWorldPosition());
  }
  // Counts down even when there was no template to launch; otherwise an empty list would leave the
  // gem pending forever.
  --ioPending;
}

void Payout::Launch(const ObjectTemplate& inTemplate, Vec3 inPosition) {
  Object& piece = GetScene().Instantiate(inTemplate, inPosition, kIdentityRotation);
  piece.AddForce(GetObject().GetForward() * shotSpeed);
  piece.AddTorque({0.0f, shotTorque, 0.0f});
}

}  // namespace velmora
