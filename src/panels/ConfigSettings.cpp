/*
 * Keeps four sliders, the key-value store and the things they control in step. OnFirstCreate puts
 * each stored value into its slider and then applies what the slider reports, so the slider's own
 * range bounds what reaches the camera, the lamps and the mixer. Afterwards each Change operation
 * goes the other way: it reads its slider, writes and flushes the store, and applies the value.
 * SeTest plays through the sound source that OnFirstCreate fetched, so it depends on that pass
 * having run.
 */
#include "panels/ConfigSettings.h"

#include <cmath>

#include "bank/StoredKeys.h"
#include "cabinet/LEDControll.h"
#include "platform/Assert.h"
#include "platform/Store.h"

namespace velmora {

ConfigSettings::ConfigSettings() {
  RegisterOperation("ChangeDistanceToCamera", [this] { ChangeDistanceToCamera(); });
  RegisterOperation("ChangeFlashingMax", [this] { ChangeFlashingMax(); });
  RegisterOperation("ChangeSfxVolume", [this] { ChangeSfxVolume(); });
  RegisterOperation("ChangeBgmVolume", [this] { ChangeBgmVolume(); });
  RegisterOperation("SeTest", [this] { SeTest(); });
}

void ConfigSettings::OnFirstCreate() {
  SetSlider(distanceToMachineSlider, StoredSetting(key::kDistanceToMachine, defaultDistance));
  // The slider has to be set before this call, because PlaceCamera takes the distance from the
  // slider and not from the store.
  PlaceCamera();
  SetSlider(flashingMaxSlider, StoredSetting(key::kFlashingMax, key::kFlashingMaxDefault));
  // Read back from the slider instead of reusing the stored number, so that a value outside the
  // slider's range reaches the lamps already clamped.
  Leds().SetFlashingMax(SliderValue(flashingMaxSlider));
  mSource = GetObject().GetSoundSource();
  VELMORA_ASSERT(mSource != nullptr,
                 "ConfigSettings needs a sound source on its object: call AddSoundSource()");
  SetSlider(bgmSlider, StoredSetting(key::kBgmVolume, key::kVolumeDefault));
  SetSlider(seSlider, StoredSetting(key::kSfxVolume, key::kVolumeDefault));
  mixer->SetFloat("BgmVolume", SliderValue(bgmSlider));
  mixer->SetFloat("SfxVolume", SliderValue(seSlider));
}

void ConfigSettings::ChangeDistanceToCamera() {
  GetStore().SetFloat(key::kDistanceToMachine, SliderValue(distanceToMachineSlider));
  GetStore().Flush();
  PlaceCamera();
}

void ConfigSettings::ChangeFlashingMax() {
  const float value = SliderValue(flashingMaxSlider);
  GetStore().SetFloat(key::kFlashingMax, value);
  GetStore().Flush();
  Leds().SetFlashingMax(value);
}

void ConfigSettings::ChangeSfxVolume() {
  const float value = SliderValue(seSlider);
  GetStore().SetFloat(key::kSfxVolume, value);
  GetStore().Flush();
  mixer->SetFloat("SfxVolume", value);
}

void ConfigSettings::ChangeBgmVolume() {
  const float value = SliderValue(bgmSlider);
  GetStore().SetFloat(key::kBgmVolume, value);
  GetStore().Flush();
  mixer->SetFloat("BgmVolume", value);
}

void ConfigSettings::SeTest() {
  mSource->PlayOneShot(leverOnSe);
}

void ConfigSettings::PlaceCamera() {
  // On the camera's own line of sight through (0, cameraPosY, 0); its rotation stays as the scene set it.
  const Vec3 forward = mainCamera->GetForward();
  // With a forward of (0, 0, 1), a slider value of -10 and cameraPosY at 3, the result is (0, 3,
  // -10): a negative distance backs the camera away from the point while it still looks through
  // it.
  campos = forward * SliderValue(distanceToMachineSlider) + Vec3(0.0f, cameraPosY, 0.0f);
  mainCamera->SetWorldPosition(campos);
}

// A null object and an object without the component both end in the assertion, so callers always
// get a valid reference. The lookup is repeated on each call and nothing is cached.
LEDControll& ConfigSettings::Leds() const {
  LEDControll* leds = gameControllerObj != nullptr ? gameControllerObj->GetComponent<LEDControll>() : nullptr;
  VELMORA_ASSERT(leds != nullptr, "ConfigSettings needs gameControllerObj to carry the LEDControll");
  return *leds;
}

float ConfigSettings::StoredSetting(std::string_view inKey, float inDefault) const {
  // A slider clamps any number into its range but not a NaN or an infinity, which would lose the camera or
  // the sound until the player moved the slider; such a damaged value counts as absent.
  const float stored = GetStore().GetFloat(inKey, inDefault);
  return std::isfinite(stored) ? stored : inDefault;
}

float ConfigSettings::SliderValue(const Object* inSlider) const {
  return inSlider->GetUi()->value;
}

void ConfigSettings::SetSlider(Object* ioSlider, float inValue) {
  ioSlider->GetUi()->SetValue(inValue);
}

}  // namespace velmora
