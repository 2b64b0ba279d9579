/*
 * Turns an object leaving the trigger volume into a lottery reservation, using its tag to look up
 * the objectType that gets filed.
 */
#include "playfield/LeverOnZone.h"

#include "lottery/GameController.h"
#include "platform/Assert.h"
#include "playfield/Pieces.h"

namespace velmora {

void LeverOnZone::OnTriggerLeave(Object& inOther) {
  const piece::KindInfo* kind = piece::Find(inOther.GetTag());
  // Melons and cherries are pieces too, but carry objectType 0.
  if (kind == nullptr || kind->objectType == 0) return;
  VELMORA_ASSERT(gameController != nullptr && gameController->GetComponent<GameController>() != nullptr,
                 "LeverOnZone.gameController must be the object carrying GameController");
  gameController->GetComponent<GameController>()->AddReservation(kind->objectType);
}

}  // namespace velmora
