#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Scene.h"

namespace velmora {

class SoundSource;

/// Drops a coin bought from the bank for every touch outside the on-screen controls, above the place of the
/// touch across the strip. Sits on the drop point's object; its sound source carries the drop sound.
class Shooter : public Component {
 public:
  Shooter();

  void OnCreate() override;
  void OnFrame() override;

  /// Drops one coin if the bank has one.
  void Shot();
  /// The drop position for the primary pointer: the shooter's position moved across the strip.
  Vec3 GetInstantiatePosition() const;

  // Scene values; the scene must set every one.
  TemplateRef coinTemplate;
  float shotSpeed = 0.0f;        ///< force along the shooter's forward axis, for one physics step
  float shotTorque = 0.0f;       ///< torque about the vertical axis, for one physics step
  float baseWidth = 0.0f;        ///< width of the drop strip, world units
  Object* coinHolder = nullptr;  ///< carries the coin bank

 private:
  SoundSource* audioSource = nullptr;
};

}  // namespace velmora
