#pragma once

#include "platform/Math.h"

// Where the cabinet's screen, reels, lamps and counter display stand, relative to the controller object at
// the world origin. The reels and their lamps must agree on the cells: row 0 is the top row of the window.
namespace velmora::cabinet {

// The screen: the area behind the reel window where the productions play.
inline constexpr float kScreenBottom = 4.1f;  ///< below the drums' bottoms
inline constexpr float kScreenTop = 9.6f;     ///< above the drums' tops
inline constexpr float kScreenHalfWidth = 2.85f;
inline constexpr float kScreenBackZ = 5.2f;      ///< the dark back wall of the screen
inline constexpr float kScreenOverlayZ = 3.94f;  ///< in front of the reels, behind the role pictures (3.9)

// The reel window: three reels side by side, three rows each, the centre row on the drums' axis. A mask in
// front of the drums shows exactly those rows; the gaps between the reels hold the reel lamps.
inline constexpr float kReelX[3] = {-1.5f, 0.0f, 1.5f};  ///< reel 1 (left), reel 2 (centre), reel 3 (right)
inline constexpr float kReelRowY[3] = {7.75f, 7.0f, 6.25f};  ///< rows 0 (top), 1 (centre), 2 (bottom)
inline constexpr float kReelCentreY = 7.0f;
inline constexpr float kReelWidth = 1.05f;  ///< along x
inline constexpr float kReelRowHeight = 0.75f;
inline constexpr float kReelFaceZ = 3.97f;  ///< the front of the drums, just behind the overlay
inline constexpr float kReelMaskZ = 3.92f;  ///< the screen's face around the window, behind the role pictures
/// The window in the mask: the three reels whole and exactly their three rows.
inline constexpr float kReelWindowHalfWidth = kReelX[2] + 0.5f * kReelWidth + 0.05f;
inline constexpr float kReelWindowTop = kReelCentreY + 1.5f * kReelRowHeight;
inline constexpr float kReelWindowBottom = kReelCentreY - 1.5f * kReelRowHeight;

// Reel lamps stand in the gap left of their cell, in front of the overlay.
inline constexpr float kReelLampInset = 0.725f;  ///< from the reel's centre line, toward -x
inline constexpr float kLampZ = 3.88f;
inline Vec3 ReelLampPosition(int inReel, int inRow) {
  return {kReelX[inReel] - kReelLampInset, kReelRowY[inRow], kLampZ};
}

// The ten reservation lamps stand in a row under the screen, slot 0 on the left.
inline constexpr float kReservationLampY = 4.35f;
inline constexpr float kReservationLampFirstX = -2.25f;
inline constexpr float kReservationLampSpacing = 0.5f;
// The two now lamps flank the reel window; the now-lamp effects appear between them, on the centre row.
inline constexpr Vec3 kNowLampPosition[2] = {{-2.6f, kReelCentreY, kLampZ}, {2.6f, kReelCentreY, kLampZ}};
inline constexpr Vec3 kNowEffectPosition{0.0f, kReelCentreY, kLampZ};

// Machine lamps run up both sides of the cabinet and along its top.
inline constexpr float kMachineLampSideX = 3.25f;
inline constexpr float kMachineLampBottomY = 4.4f;
inline constexpr float kMachineLampTopY = 9.95f;
inline constexpr int kMachineLampsPerSide = 6;
inline constexpr int kMachineLampsOnTop = 5;

// The counter display sits in the screen under the reels: the bonus-game label on the left, three digit slots
// on the right with the last-game label over them; the chance label sits above the reels.
inline constexpr float kDisplayY = 5.4f;
inline constexpr float kDisplayZ = 3.88f;
inline constexpr float kDigitSlotX[3] = {0.75f, 1.25f, 1.75f};  ///< hundreds, tens, ones
inline constexpr float kBonusLabelX = -1.25f;                   ///< centre of the label
inline constexpr float kLastLabelX = 1.25f;
inline constexpr float kChanceLabelY = 8.5f;

}  // namespace velmora::cabinet
