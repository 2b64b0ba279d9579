#pragma once

#include "platform/Component.h"

namespace velmora {

/// Removes its effect object once the object's particle system has played its duration.
class ParticleDestroy : public Component {
 public:
  void OnCreate() override;
};

}  // namespace velmora
