#pragma once

#include "platform/Audio.h"
#include "platform/Component.h"

namespace velmora {

/// The upper board: a coin striking it clinks with one of three sounds, two strikes in five silently.
class TopBoard : public Component {
 public:
  void OnCreate() override;
  void OnCollision(Object& inOther) override;

  ClipRef coinSe1;
  ClipRef coinSe2;
  ClipRef coinSe3;

 private:
  SoundSource* audioSource = nullptr;
};

}  // namespace velmora
