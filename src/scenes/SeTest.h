#pragma once

#include "platform/Audio.h"
#include "platform/Component.h"

namespace velmora {

/// Development aid: while the left-arrow key is held, plays its clip as a one-shot every frame.
class SeTest : public Component {
 public:
  void OnCreate() override;
  void OnFrame() override;

  ClipRef sound1;

 private:
  SoundSource* mSource = nullptr;
};

}  // namespace velmora
