/*
 * Answers a coin's collision with a randomly drawn sound. Each coin strike takes one draw from 1
 * to 5, of which 1 to 3 select a clip; other objects return before the draw and use up no random
 * number.
 */
#include "playfield/TopBoard.h"

#include "platform/Assert.h"
#include "platform/Object.h"
#include "platform/Random.h"
#include "playfield/Pieces.h"

namespace velmora {

void TopBoard::OnCreate() {
  audioSource = GetObject().GetSoundSource();
  VELMORA_ASSERT(audioSource != nullptr,
                 "TopBoard needs a sound source on its object: call AddSoundSource()");
}

void TopBoard::OnCollision(Object& inOther) {
  if (inOther.GetTag() != piece::kCoin) return;
  switch (GetRandom().Range(1, 5)) {
    case 1:
      audioSource->PlayOneShot(coinSe1);
      break;
    case 2:
      audioSource->PlayOneShot(coinSe2);
      break;
    case 3:
      audioSource->PlayOneShot(coinSe3);
      break;
    default:
      break;
  }
}

}  // namespace velmora
