/*
 * Turns touches into coins on the playfield, paid for from the coin bank. OnFrame filters the
 * touches and calls Shot for those outside the UI, and Shot is also registered as a named
 * operation. Shot checks the balance, spawns and pushes the coin, then charges the bank.
 */
#include "playfield/Shooter.h"

#include "bank/CoinHolder.h"
#include "platform/Assert.h"
#include "platform/Input.h"
#include "platform/Ui.h"

namespace velmora {

Shooter::Shooter() {
  RegisterOperation("Shot", [this] { Shot(); });
}

void Shooter::OnCreate() {
  audioSource = GetObject().GetSoundSource();
  VELMORA_ASSERT(audioSource != nullptr, "Shooter needs a sound source on its object: call AddSoundSource()");
}

void Shooter::OnFrame() {
  const InputState& input = GetInput();
  if (!input.pointerDown) return;
  for (const Touch& touch : input.touches) {
    if (!IsPointerOverUi(GetScene(), input, touch.fingerId)) Shot();
  }
}

void Shooter::Shot() {
  VELMORA_ASSERT(coinHolder != nullptr && coinHolder->GetComponent<CoinHolder>() != nullptr,
                 "Shooter.coinHolder must be the object carrying CoinHolder");
  VELMORA_ASSERT(coinTemplate != nullptr, "Shooter.coinTemplate must be set by the scene");
  CoinHolder& bank = *coinHolder->GetComponent<CoinHolder>();
  // The balance is read again on each call, so several touches in one frame are each checked; with
  // no coin left, nothing is spawned, charged or played.
  if (bank.GetCoinAmount() < 1) return;
  Object& coin = GetScene().Instantiate(*coinTemplate, GetInstantiatePosition(), kIdentityRotation);
  coin.AddForce(GetObject().GetForward() * shotSpeed);
  coin.AddTorque({0.0f, shotTorque, 0.0f});
  bank.ConsumeCoin();
  audioSource->Play();
}

Vec3 Shooter::GetInstantiatePosition() const {
  const InputState& input = GetInput();
  float offset = 0.0f;
  // A screen without width (a window being set up) drops at the centre rather than at infinity.
  if (input.screenWidth > 0) {
    const float x = input.pointerPosition.x;
    const float width = static_cast<float>(input.screenWidth);
    // Maps the screen to -baseWidth/2..+baseWidth/2: with baseWidth 6 and a 1000 pixel screen, x =
    // 750 gives 4.5 - 3 = 1.5 right of centre.
    offset = baseWidth * (x / width) - baseWidth * 0.5f;
  }
  return GetObject().GetWorldPosition() + Vec3(offset, 0.0f, 0.0f);
}

}  // namespace velmora
