#include "playfield/CoinDestroyer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "bank/CoinHolder.h"
#include "platform/Assert.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "playfield/Pieces.h"

namespace velmora {

void CoinDestroyer::OnCreate() {
  audioSource = GetObject().GetSoundSource();
  VELMORA_ASSERT(audioSource != nullptr,
                 "CoinDestroyer needs a sound source on its object: call AddSoundSource()");
}

void CoinDestroyer::OnTriggerEnter(Object& inOther) {
  // A piece already taken this frame (by a second touch of the volume, or by a drop it overlaps as well) is
  // gone: crediting it again would pay one piece twice.
  if (inOther.IsDestroyed()) return;
  if (const piece::KindInfo* kind = piece::Find(inOther.GetTag())) Credit(inOther, kind->worth);
}

void CoinDestroyer::Credit(Object& ioPiece, int inTimes) {
  VELMORA_ASSERT(coinHolder != nullptr && coinHolder->GetComponent<CoinHolder>() != nullptr,
                 "CoinDestroyer.coinHolder must be the object carrying CoinHolder");
  // Worked out wide: a large reward times ten must not overflow.
  const int64_t amount = std::clamp<int64_t>(static_cast<int64_t>(reward) * inTimes, INT_MIN, INT_MAX);
  coinHolder->GetComponent<CoinHolder>()->AddCoin(static_cast<int>(amount));
  GetScene().Destroy(ioPiece);
  OnSoundEffect();
}

void CoinDestroyer::OnSoundEffect() {
  if (getSe.empty()) return;
  const int index = GetRandom().Range(0, static_cast<int>(getSe.size()) - 1);
  audioSource->PlayOneShot(getSe[static_cast<size_t>(index)]);
}

}  // namespace velmora
