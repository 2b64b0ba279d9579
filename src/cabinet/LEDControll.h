#pragma once

#include <array>
#include <vector>

#include "bank/StoredKeys.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Render.h"

namespace velmora {

/// Lamp state codes shared by the reservation, now and machine lamps.
enum LEDStateCode : int {
  LampOff = 0,
  LampWhite = 1,
  LampWhiteFlash = 2,
  LampRedFlash = 30,
  LampGreenFlash = 40,
  LampYellowFlash = 50,
  LampBlueFlash = 60,
  LampRainbow = 100,
};

/// Drives every lamp of the cabinet from the codes its callers hand it: the ten reservation lamps, the two
/// now lamps, the machine lamps and the nine reel lamps. Colour lamps glow through their material's emission.
class LEDControll : public Component {
 public:
  void OnCreate() override;
  void OnFrame() override;

  /// The ten reservation lamp codes, slot 0 first.
  void SetLEDState(int LED1, int LED2, int LED3, int LED4, int LED5, int LED6, int LED7, int LED8, int LED9,
                   int LED10);
  /// The now lamps' code; 0 fades them out from the colour they show.
  void SetLEDNowState(int inLEDNumNow);
  void SetMachineLEDState(int machineLED);
  int GetMachineLEDState() const { return gameMachineLEDOperationNum; }
  /// The nine reel lamp flags: 0 hidden, 1 shown, 2 blinking.
  void SetReelLEDState(int LED1, int LED2, int LED3, int LED4, int LED5, int LED6, int LED7, int LED8,
                       int LED9);
  /// World position of reservation lamp i (0..9), or of the now-lamp position entry (10).
  Vec3 GetLEDPosition(int i);
  /// The brightness ceiling, applied from the next frame's ramps on; not stored.
  void SetFlashingMax(float f) { flashingMax = f; }

  void ReservationLEDOperation();
  void GameMachineLEDOperation();
  void ReelLEDOperation();

  std::vector<Object*> LEDObj;             ///< eleven entries: ten lamps, then the now-lamp position
  std::vector<Object*> LEDNowObj;          ///< the first two are painted
  std::vector<Object*> gameMachineLEDObj;  ///< any number, all painted alike
  std::vector<Object*> reelLEDObj;         ///< at most nine
  std::array<int, 9> reelLEDFlg{1, 1, 1, 1, 1, 1, 1, 1, 1};
  float flashingMax = key::kFlashingMaxDefault;  ///< brightness ceiling of every level and channel
  float flashingSpeed = 0.02f;  ///< a ramp from 0 to the ceiling takes 1 / flashingSpeed frames

 private:
  float Step() const { return flashingMax * flashingSpeed; }
  // Advances a flash level one frame: down to 0, then up to the ceiling, then down again.
  void AdvanceFlash(float& ioLevel, bool& ioRising) const;
  void AdvanceRainbow();
  // The colour of a code from the shared table, with `inLevel` as the flash level; false for codes that
  // leave a lamp as it is.
  bool CodeColor(int inCode, float inLevel, Color& outColor) const;

  std::array<int, 10> LEDNum{};
  int LEDNumNow = 0;
  MaterialRef LEDNumNowMaterial;
  Color LEDNumNowColor{0.0f, 0.0f, 0.0f, 1.0f};
  int gameMachineLEDOperationNum = 0;

  float flashing = 1.0f;
  bool turningFlg = false;
  float flashing2 = 1.0f;
  bool turningFlg2 = false;
  float flashingR = 0.0f;
  float flashingG = 0.0f;
  float flashingB = 0.0f;
  int turningState = 0;
  float timeCount = 0.0f;  ///< seconds into the current reel blink phase
  bool turningFlg3 = false;
};

}  // namespace velmora
