#pragma once

#include <string_view>

#include "bank/StoredKeys.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace velmora {

class LEDControll;

/// The settings panel: camera distance, lamp intensity and the two volumes, each stored and applied at once.
/// Its first creation pass puts the stored values back before any other component of the scene starts.
class ConfigSettings : public Component {
 public:
  ConfigSettings();

  void OnFirstCreate() override;

  void ChangeDistanceToCamera();
  void ChangeFlashingMax();
  void ChangeSfxVolume();
  void ChangeBgmVolume();
  /// Plays the test clip once more, over any that is still playing.
  void SeTest();

  Object* gameControllerObj = nullptr;  ///< carries the LEDControll
  Object* distanceToMachineSlider = nullptr;
  Object* mainCamera = nullptr;
  Object* flashingMaxSlider = nullptr;
  AudioMixer* mixer = nullptr;  ///< has "BgmVolume" and "SfxVolume", in dB
  Object* bgmSlider = nullptr;
  Object* seSlider = nullptr;
  ClipRef leverOnSe;

  float cameraPosY = 3.0f;  ///< height of the point the camera looks through (world units)
  /// The camera distance before the player has chosen one (world units, negative: behind that point).
  float defaultDistance = key::kDistanceToMachineDefault;
  Vec3 campos{0.0f, 0.0f, 0.0f};  ///< the camera position last computed

 private:
  void PlaceCamera();
  LEDControll& Leds() const;
  float StoredSetting(std::string_view inKey, float inDefault) const;
  float SliderValue(const Object* inSlider) const;
  void SetSlider(Object* ioSlider, float inValue);

  SoundSource* mSource = nullptr;
};

}  // namespace velmora
