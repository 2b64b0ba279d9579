#pragma once

#include "platform/Component.h"
#include "platform/Scene.h"

namespace velmora {

/// Starts its object's sound source when the scene starts, as a source set to play on its own would.
class BackgroundMusic : public Component {
 public:
  void OnCreate() override;
};

/// The scene's music: an object "BGM" whose looping source on the music group plays "bgm", so the mixer's
/// "BgmVolume" sets its level.
Object& AddBackgroundMusic(Scene& ioScene);

}  // namespace velmora
