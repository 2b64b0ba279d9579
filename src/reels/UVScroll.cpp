/*
 * Moves a reel by writing its material's horizontal offset each frame, and brings it to rest on a
 * symbol. RotationFlgOn sets it spinning; SetReelPos or RotationFlgOff stores a target and clears
 * rotationFlg, after which OnFrame keeps the speed reached until the offset nears the target.
 * OnCreate must run first, since it derives the symbol width.
 */
#include "reels/UVScroll.h"

#include "platform/Assert.h"
#include "platform/Object.h"

namespace velmora {

UVScroll::UVScroll() {
  RegisterOperation("RotationFlgOn", [this] { RotationFlgOn(); });
  RegisterOperation("RotationFlgOff", [this] { RotationFlgOff(); });
}

Material& UVScroll::StripMaterial() const {
  const Renderable* renderable = GetObject().GetRenderable();
  VELMORA_ASSERT(renderable != nullptr && renderable->material != nullptr,
                 "A reel object needs a renderable with its own strip material before UVScroll runs");
  return *renderable->material;
}

void UVScroll::OnCreate() {
  rotationFlg = 0;
  stopFlg = 1;
  patternPos = 1.0f / static_cast<float>(pattern);
  if (pattern % 2 != 0) odd = patternPos * 0.5f;
  textureOffset = StripMaterial().textureOffset;
  stopSe = GetObject().GetSoundSource();
}

void UVScroll::OnFrame() {
  Material& material = StripMaterial();
  if (rotationFlg == 0) {
    if (stopFlg == 1) return;
    // The window is tested on whole hundredths, without wrapping around 1.0.
    const int a = static_cast<int>(material.textureOffset.x * 100.0f);
    const int b = static_cast<int>((patternPosAdd + odd) * 100.0f);
    // A target of 0.2619 gives b = 26, so any a from 23 to 29 stops the reel.
    if (b - 4 < a && a < b + 4) {
      stopFlg = 1;
      speedXMemo = 0.0f;
      material.textureOffset = {patternPosAdd + odd, 0.0f};
      textureOffset = material.textureOffset;
      if (stopSe != nullptr) stopSe->Play();
    }
  } else if (stopFlg == 0) {
    // A negative speed ramps up over 20 frames; a positive one is full at once.
    if (speedXMemo > scrollSpeedX) {
      speedXMemo += scrollSpeedX / 20.0f;
    } else {
      speedXMemo = scrollSpeedX;
    }
  }
  // A snap has just set stopFlg, so the reel is not moved off its target in the same frame.
  if (stopFlg == 0) {
    const Vec2 offset = material.textureOffset;
    material.textureOffset = {Wrap01(offset.x + GetFrameTime() * speedXMemo), Wrap01(offset.y)};
  }
}

void UVScroll::RotationFlgOn() {
  rotationFlg = 1;
  stopFlg = 0;
  // An offset set by InitialPos since the last stop is discarded here.
  StripMaterial().textureOffset = textureOffset;
}

void UVScroll::SetReelPos(float inPattern) {
  rotationFlg = 0;
  // With 21 symbols, position 7 gives 7/21 - 5/21 = 2/21, about 0.095.
  patternPosAdd = Wrap01(inPattern - 5.0f * patternPos);
}

void UVScroll::RotationFlgOff() {
  rotationFlg = 0;
  patternPosAdd = 0.0f;
  const float x = GetReelPosition();
  // Climbs to the first boundary at or above x, and the step back then gives the one below: 0.26
  // climbs to 6/21 and ends at 5/21.
  for (int i = 0; i < pattern; ++i) {
    if (x > patternPosAdd) patternPosAdd += patternPos;
  }
  patternPosAdd = Wrap01(patternPosAdd - patternPos);
}

void UVScroll::InitialPos(float pos) {
  StripMaterial().textureOffset = {pos, 0.0f};
}

float UVScroll::GetReelPosition() const {
  return StripMaterial().textureOffset.x;
}

}  // namespace velmora
