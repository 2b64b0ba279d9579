#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace velmora {

/// The pusher table: its kinematic body follows a sine of the running time along z around the place it had
/// at creation, without pause, and shoves the pile in its way.
class Pusher : public Component {
 public:
  void OnCreate() override;
  void OnFrame() override;

  float amplitude = 0.0f;  ///< half the stroke, world units
  float speed = 0.0f;      ///< angular speed of the stroke, radians per second

 private:
  Vec3 startPosition{0.0f, 0.0f, 0.0f};  ///< local position at creation
};

}  // namespace velmora
