#pragma once

#include "platform/Component.h"

namespace velmora {

/// The start hole: a coin or gem leaving its trigger volume files a reservation with the lottery. The piece
/// itself goes on wherever the scene leads it.
class LeverOnZone : public Component {
 public:
  void OnTriggerLeave(Object& inOther) override;

  Object* gameController = nullptr;  ///< carries the lottery
};

}  // namespace velmora
