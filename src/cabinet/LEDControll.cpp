/*
 * Turns lamp codes into colours once a frame. The setters leave the painting to OnFrame, which
 * handles the reservation and now lamps, then the machine lamps, then the reel lamps. That order
 * matters, because ReservationLEDOperation advances the white flash and rainbow levels that the
 * machine lamps read afterwards. Lamps that share a level flash in step, and ramp steps are a
 * fraction of flashingMax, so changing the ceiling keeps the length of a ramp.
 */
#include "cabinet/LEDControll.h"

#include <algorithm>
#include <cmath>

#include "platform/Assert.h"
#include "platform/Store.h"

namespace velmora {
namespace {

// Writes into the material itself, so lamps sharing one material would change colour together.
void Paint(Object* ioLamp, Color inColor) {
  Renderable* renderable = ioLamp->GetRenderable();
  VELMORA_ASSERT(renderable && renderable->material, "every painted lamp needs a mesh with its own material");
  renderable->material->emissionColor = inColor;
}

}  // namespace

void LEDControll::OnCreate() {
  VELMORA_ASSERT(LEDNowObj.size() >= 2, "give the LED controller both now lamps");
  VELMORA_ASSERT(LEDObj.size() >= 11,
                 "give the LED controller ten reservation lamps and the now-lamp position");
  // ReelLEDOperation uses the lamp's index to read its flag, so a tenth lamp would read past the
  // array.
  VELMORA_ASSERT(reelLEDObj.size() <= reelLEDFlg.size(), "the LED controller drives at most nine reel lamps");
  Renderable* first = LEDNowObj[0]->GetRenderable();
  VELMORA_ASSERT(first && first->material, "the first now lamp needs a mesh with its own material");
  LEDNumNowMaterial = first->material;
  // The settings slider holds the ceiling to 0..1 (colours saturate above); a damaged stored value is read
  // the way the slider clamps it, so the lamps and the slider agree.
  const float stored = GetStore().GetFloat(key::kFlashingMax, key::kFlashingMaxDefault);
  // Clamping alone would let a NaN through, hence the finite test. A stored 1.8 is read as 1, and
  // a NaN as the default 0.7.
  flashingMax = std::isfinite(stored) ? std::clamp(stored, 0.0f, 1.0f) : key::kFlashingMaxDefault;
  LEDNum.fill(0);
  reelLEDFlg.fill(1);
}

void LEDControll::OnFrame() {
  ReservationLEDOperation();
  GameMachineLEDOperation();
  ReelLEDOperation();
}

void LEDControll::SetLEDState(int LED1, int LED2, int LED3, int LED4, int LED5, int LED6, int LED7, int LED8,
                              int LED9, int LED10) {
  LEDNum = {LED1, LED2, LED3, LED4, LED5, LED6, LED7, LED8, LED9, LED10};
}

void LEDControll::SetLEDNowState(int inLEDNumNow) {
  LEDNumNow = inLEDNumNow;
  // Fetching the material again lets the fade start from the one the lamp has now, even if it was
  // replaced after OnCreate.
  if (LEDNumNow == LampOff) LEDNumNowMaterial = LEDNowObj[0]->GetRenderable()->material;
}

void LEDControll::SetMachineLEDState(int machineLED) {
  gameMachineLEDOperationNum = machineLED;
}

void LEDControll::SetReelLEDState(int LED1, int LED2, int LED3, int LED4, int LED5, int LED6, int LED7,
                                  int LED8, int LED9) {
  reelLEDFlg = {LED1, LED2, LED3, LED4, LED5, LED6, LED7, LED8, LED9};
}

Vec3 LEDControll::GetLEDPosition(int i) {
  return LEDObj[static_cast<size_t>(i)]->GetWorldPosition();
}

// With a ceiling of 0.7 and a speed of 0.02 a step is 0.014, so a ramp takes about 50 frames. The
// test comes before the move, so a step can carry the level slightly past an end for one frame. At
// the bottom the level is set to 0 and rises one step within the same call.
void LEDControll::AdvanceFlash(float& ioLevel, bool& ioRising) const {
  const float step = Step();
  if (!ioRising) {
    if (ioLevel > 0.0f) {
      ioLevel -= step;
    } else {
      ioLevel = 0.0f;
      ioRising = true;
    }
  }
  // Reaching the ceiling turns the level without a drop in the same frame, so it holds there for one frame.
  if (ioRising) {
    if (ioLevel < flashingMax) {
      ioLevel += step;
    } else {
      ioLevel = flashingMax;
      ioRising = false;
    }
  }
}

// Moves one channel at a time, which from dark gives red, yellow, green, cyan, blue, magenta and
// red again. State 6 leads back to state 0 with red still at the ceiling, so that state then
// passes in a single frame.
void LEDControll::AdvanceRainbow() {
  const float step = Step();
  auto rise = [&](float& ioChannel, int inNext) {
    ioChannel += step;
    if (ioChannel >= flashingMax) {
      ioChannel = flashingMax;
      turningState = inNext;
    }
  };
  auto fall = [&](float& ioChannel, int inNext) {
    ioChannel -= step;
    if (ioChannel <= 0.0f) {
      ioChannel = 0.0f;
      turningState = inNext;
    }
  };
  switch (turningState) {
    case 0:
      rise(flashingR, 1);
      break;
    case 1:
      rise(flashingG, 2);
      break;
    case 2:
      fall(flashingR, 3);
      break;
    case 3:
      rise(flashingB, 4);
      break;
    case 4:
      fall(flashingG, 5);
      break;
    case 5:
      rise(flashingR, 6);
      break;
    case 6:
      fall(flashingB, 0);
      break;
    default:
      break;
  }
}

bool LEDControll::CodeColor(int inCode, float inLevel, Color& outColor) const {
  switch (inCode) {
    case LampOff:
      outColor = {0.0f, 0.0f, 0.0f, 1.0f};
      return true;
    case LampWhite:
      outColor = {flashingMax, flashingMax, flashingMax, 1.0f};
      return true;
    // White flash ignores inLevel and takes the shared level, while the colour flashes follow the
    // level the caller passes.
    case LampWhiteFlash:
      outColor = {flashing, flashing, flashing, 1.0f};
      return true;
    case LampRedFlash:
      outColor = {inLevel, 0.0f, 0.0f, 1.0f};
      return true;
    case LampGreenFlash:
      outColor = {0.0f, inLevel, 0.0f, 1.0f};
      return true;
    case LampYellowFlash:
      outColor = {inLevel, inLevel, 0.0f, 1.0f};
      return true;
    case LampBlueFlash:
      outColor = {0.0f, 0.0f, inLevel, 1.0f};
      return true;
    case LampRainbow:
      outColor = {flashingR, flashingG, flashingB, 1.0f};
      return true;
    default:
      return false;
  }
}

void LEDControll::ReservationLEDOperation() {
  AdvanceFlash(flashing, turningFlg);
  AdvanceRainbow();

  Color now;
  // The fade keeps its progress in the first lamp's material: the colour is read back, lowered by
  // one step and painted on both lamps. Yellow at 0.7 loses 0.014 a frame in red and green and is
  // dark after about 50 frames.
  if (LEDNumNow == LampOff) {
    const float step = Step();
    const Color current = LEDNumNowMaterial->emissionColor;
    LEDNumNowColor = {std::max(current.r - step, 0.0f), std::max(current.g - step, 0.0f),
                      std::max(current.b - step, 0.0f), 1.0f};
    now = LEDNumNowColor;
    Paint(LEDNowObj[0], now);
    Paint(LEDNowObj[1], now);
  } else if (CodeColor(LEDNumNow, flashing, now)) {
    Paint(LEDNowObj[0], now);
    Paint(LEDNowObj[1], now);
  }

  // Code 0 blacks out a reservation lamp at once, without the fade of the now lamps.
  for (size_t i = 0; i < LEDNum.size(); ++i) {
    Color lamp;
    if (CodeColor(LEDNum[i], flashing, lamp)) Paint(LEDObj[i], lamp);
  }
}

void LEDControll::GameMachineLEDOperation() {
  if (gameMachineLEDOperationNum != LampOff) {
    AdvanceFlash(flashing2, turningFlg2);
  } else {
    // The direction is kept, so the next colour pulse starts from dark whichever way it was heading.
    flashing2 = 0.0f;
  }
  // Code 1 leaves the machine lamps as they are; code 2 pulses with the reservation lamps, not on flashing2.
  Color color;
  if (gameMachineLEDOperationNum == LampWhite || !CodeColor(gameMachineLEDOperationNum, flashing2, color))
    return;
  for (Object* lamp : gameMachineLEDObj)
    Paint(lamp, color);
}

void LEDControll::ReelLEDOperation() {
  timeCount += GetFrameTime();
  // Blinking reel lamps share one phase, so they switch together, about 0.2 seconds on and 0.2
  // off. Time beyond 0.2 is dropped at the restart.
  if (timeCount >= 0.2f) {
    timeCount = 0.0f;
    turningFlg3 = !turningFlg3;
  }
  for (size_t i = 0; i < reelLEDObj.size(); ++i) {
    switch (reelLEDFlg[i]) {
      case 0:
        reelLEDObj[i]->SetActive(false);
        break;
      case 1:
        reelLEDObj[i]->SetActive(true);
        break;
      case 2:
        reelLEDObj[i]->SetActive(turningFlg3);
        break;
      default:
        break;
    }
  }
}

}  // namespace velmora
