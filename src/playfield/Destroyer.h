#pragma once

#include "platform/Component.h"

namespace velmora {

/// A side drop: a piece that falls into its trigger volume is removed, with no credit and no sound.
class Destroyer : public Component {
 public:
  void OnTriggerEnter(Object& inOther) override;
};

}  // namespace velmora
