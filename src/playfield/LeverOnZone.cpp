#include "playfield/LeverOnZone.h"

#include "lottery/GameController.h"
#include "platform/Assert.h"
#include "playfield/Pieces.h"

namespace velmora {

void LeverOnZone::OnTriggerLeave(Object& inOther) {
  const std::string& tag = inOther.GetTag();
  int objType = 0;
  if (tag == piece::kCoin) {
    objType = ObjectType::Coin;
  } else if (tag == piece::kGreenGem) {
    objType = ObjectType::GreenGem;
  } else if (tag == piece::kRedGem) {
    objType = ObjectType::RedGem;
  } else {
    return;
  }
  VELMORA_ASSERT(gameController != nullptr && gameController->GetComponent<GameController>() != nullptr,
                 "LeverOnZone.gameController must be the object carrying GameController");
  gameController->GetComponent<GameController>()->AddReservation(objType);
}

}  // namespace velmora
