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

  /// Where the stroke stands now (radians, 0 to 2 pi): running time times speed, plus the phase.
  float GetStrokeAngle() const;
  /// Shifts the stroke so that it stands at the angle now: a kept field resumes it where it was left.
  void ResumeStrokeAt(float inAngle);

  float amplitude = 0.0f;  ///< half the stroke, world units
  float speed = 0.0f;      ///< angular speed of the stroke, radians per second
  float phase = 0.0f;      ///< radians added to the stroke's angle

 private:
  Vec3 startPosition{0.0f, 0.0f, 0.0f};  ///< local position at creation
};

}  // namespace velmora
