#pragma once

#include "platform/Math.h"

// Where the cabinet's screen, reels, lamps and counter display stand, relative to the controller object at
// the world origin. The reels and their lamps must agree on the cells: row 0 is the top row of the window.
namespace velmora::cabinet {

// The screen: the area behind the reel window where the productions play.
inline constexpr float kScreenBottom = 4.75f;
inline constexpr float kScreenTop = 8.6f;
inline constexpr float kScreenHalfWidth = 2.1f;
inline constexpr float kScreenBackZ = 5.2f;      ///< the dark back wall of the screen
inline constexpr float kScreenOverlayZ = 3.94f;  ///< in front of the reels, behind the role pictures (3.9)

// The reel window: three reels side by side, three rows each.
inline constexpr float kReelX[3] = {-1.2f, 0.0f, 1.2f};    ///< reel 1 (left), reel 2 (centre), reel 3 (right)
inline constexpr float kReelRowY[3] = {7.6f, 7.0f, 6.4f};  ///< rows 0 (top), 1 (centre), 2 (bottom)
inline constexpr float kReelCentreY = 7.0f;
inline constexpr float kReelWidth = 1.0f;  ///< along x
inline constexpr float kReelRowHeight = 0.6f;
inline constexpr float kReelFaceZ = 3.97f;  ///< the front of the drums, just behind the overlay

// Reel lamps stand at the left edge of their cell, in front of the overlay.
inline constexpr float kReelLampInset = 0.42f;  ///< from the reel's centre line, toward -x
inline constexpr float kLampZ = 3.88f;
inline Vec3 ReelLampPosition(int inReel, int inRow) {
  return {kReelX[inReel] - kReelLampInset, kReelRowY[inRow], kLampZ};
}

// The ten reservation lamps stand in a row under the screen, slot 0 on the left.
inline constexpr float kReservationLampY = 4.35f;
inline constexpr float kReservationLampFirstX = -2.25f;
inline constexpr float kReservationLampSpacing = 0.5f;
// The two now lamps flank the reel window; the now-lamp effects appear between them, on the centre row.
inline constexpr Vec3 kNowLampPosition[2] = {{-1.95f, kReelCentreY, kLampZ}, {1.95f, kReelCentreY, kLampZ}};
inline constexpr Vec3 kNowEffectPosition{0.0f, kReelCentreY, kLampZ};

// Machine lamps run up both sides of the cabinet and along its top.
inline constexpr float kMachineLampSideX = 2.6f;
inline constexpr float kMachineLampBottomY = 4.4f;
inline constexpr float kMachineLampTopY = 9.15f;
inline constexpr int kMachineLampsPerSide = 6;
inline constexpr int kMachineLampsOnTop = 5;

// The counter display sits in the screen under the reels: the bonus-game label on the left, three digit slots
// on the right with the last-game label over them; the chance label sits above the reels.
inline constexpr float kDisplayY = 5.4f;
inline constexpr float kDisplayZ = 3.88f;
inline constexpr float kDigitSlotX[3] = {0.55f, 1.0f, 1.45f};  ///< hundreds, tens, ones
inline constexpr float kBonusLabelX = -1.0f;                   ///< centre of the label
inline constexpr float kLastLabelX = 1.0f;
inline constexpr float kChanceLabelY = 8.25f;

}  // namespace velmora::cabinet
