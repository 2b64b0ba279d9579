#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Render.h"

namespace velmora {

class SoundSource;

/// Turns one reel strip by moving the horizontal texture offset of the reel object's own material. The offset
/// is the reel's whole position: each frame reads it from the material and writes the new one back. Given a
/// target, the reel spins on until the offset comes within three hundredths of it, then snaps onto it, rests
/// and plays its object's sound source (the stop sound).
class UVScroll : public Component {
 public:
  UVScroll();

  void OnCreate() override;
  void OnFrame() override;

  /// Starts the reel from the offset of its last stop.
  void RotationFlgOn();
  /// Sets the stop target for a position given in offset units (symbol width x stop position).
  void SetReelPos(float inPattern);
  /// Stops at the symbol boundary just below the current offset.
  void RotationFlgOff();
  /// Sets the strip's offset at once; changes no flag and not the captured offset.
  void InitialPos(float pos);
  float GetReelPosition() const;
  int GetReelStopFlg() const { return stopFlg; }

  float scrollSpeedX = 0.1f;  ///< spin speed, offset units (whole strips) per second, signed
  int pattern = 21;           ///< symbol positions on the strip

 private:
  Material& StripMaterial() const;

  float speedXMemo = 0.0f;          ///< speed in use this frame; 0 after a stop
  float odd = 0.0f;                 ///< half a symbol when `pattern` is odd
  float patternPosAdd = 0.0f;       ///< base of the stop target; the reel rests at patternPosAdd + odd
  float patternPos = 1.0f / 21.0f;  ///< width of one symbol in offset units
  int rotationFlg = 0;              ///< 1 while spinning freely
  int stopFlg = 1;                  ///< 1 while at rest
  Vec2 textureOffset{0.0f, 0.0f};   ///< offset captured at creation and at every stop
  SoundSource* stopSe = nullptr;
};

}  // namespace velmora
