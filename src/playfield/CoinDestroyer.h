#pragma once

#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"

namespace velmora {

/// The winning pocket: a piece that falls into its trigger volume is credited to the coin bank by its tag and
/// removed, with one of the pocket sounds.
class CoinDestroyer : public Component {
 public:
  void OnCreate() override;
  void OnTriggerEnter(Object& inOther) override;

  /// Plays one of `getSe`, drawn at random, as a one-shot; nothing with an empty list.
  void OnSoundEffect();

  Object* coinHolder = nullptr;  ///< carries the coin bank
  int reward = 0;                ///< coins for one coin; gems count double, fruit pieces ten times
  std::vector<ClipRef> getSe;    ///< pocket sounds

 private:
  void Credit(Object& ioPiece, int inTimes);

  SoundSource* audioSource = nullptr;
};

}  // namespace velmora
