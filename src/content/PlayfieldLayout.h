#pragma once

#include "platform/Math.h"

// Where the playfield's parts stand, in world units, y up, the player at -z. The floor's top is y = 0; the
// pusher slides along z behind the field and the pile goes over the front edge toward the player. The parts
// meet without seams: walls reach below the floor, the pusher is sunk into the floor and runs into the side
// walls, and the back wall dips into the pusher, so no piece can slip between a still and a moving part.
namespace velmora::playfield {

// The pieces.
inline constexpr float kCoinRadius = 0.35f;
inline constexpr float kCoinHalfHeight = 0.04f;
inline constexpr float kCoinMass = 1.0f;
inline constexpr Vec3 kGemHalfExtents{0.24f, 0.12f, 0.24f};  ///< a gem's body is a flat box; it cannot roll
inline constexpr float kGemMass = 1.0f;
inline constexpr Vec3 kFruitHalfExtents{0.3f, 0.3f,
                                        0.3f};  ///< a fruit piece's body, should the scene hold one
inline constexpr float kFruitMass = 1.0f;
inline constexpr float kPieceFriction = 0.5f;
inline constexpr float kPieceRestitution = 0.1f;

// The floor and the field's edges.
inline constexpr float kFloorTop = 0.0f;
inline constexpr float kFloorBottom = -0.5f;
inline constexpr float kFieldHalfWidth = 3.2f;  ///< the side walls' inner faces stand at x = +-this
inline constexpr float kFrontEdgeZ = -4.2f;     ///< pieces pushed past it fall into the winning pocket
inline constexpr float kSideDropZ = -3.0f;  ///< the side walls start here: in front of it the sides are open
inline constexpr float kBackZ = 4.0f;       ///< the back of the floor and of the back wall

// Side walls, clear acrylic, up to the glass that closes the cabinet on top: prizes that spring apart as they
// appear, or coins bouncing off the board, stay inside.
inline constexpr float kWallThickness = 0.3f;
inline constexpr float kWallBottom = -0.6f;
inline constexpr float kWallTop = 3.4f;
inline constexpr float kGlassThickness = 0.1f;

// The pusher table: its front face rests at kPusherFrontZ and swings kPusherAmplitude either way.
inline constexpr float kPusherTop = 0.4f;
inline constexpr float kPusherBottom = -0.2f;
inline constexpr float kPusherFrontZ = -0.4f;
inline constexpr float kPusherDepth = 3.5f;
inline constexpr float kPusherOverlap = 0.1f;    ///< how far it runs into each side wall
inline constexpr float kPusherAmplitude = 0.8f;  ///< half the stroke
inline constexpr float kPusherSpeed = 1.4f;      ///< radians per second: a stroke of about 4.5 s
inline constexpr float kBackWallZ = 2.2f;        ///< its front face; the pusher's back end stays behind it
inline constexpr float kBackWallBottom = 0.25f;  ///< below the pusher's top
inline constexpr float kBackWallTop = kWallTop;

// The upper board: a slope from the back wall down toward the player, above the back of the pusher. Dropped
// coins strike it and slide off its low edge onto the pusher table.
inline constexpr float kBoardLowZ = 1.3f;
inline constexpr float kBoardLowY = 1.05f;
inline constexpr float kBoardAngle = 0.625f;  ///< radians above the horizontal (about 36 degrees)
inline constexpr float kBoardLength = 1.45f;  ///< along the slope, into the back wall
inline constexpr float kBoardThickness = 0.1f;
inline constexpr float kBoardFriction = 0.2f;

// The start hole: a slot in the floor under the front end of the pusher's sweep, a little wider and deeper
// than a coin, so a piece passes it whichever way it turns and none can wedge across it. The table's face
// stops short of the slot's front wall by more than a coin's thickness, so it never presses a piece standing
// on edge into that wall (one leaning across the gap it may hold until it draws back); pieces it pushes over
// the slot fall through the start-hole volume into a bin below, which removes them.
inline constexpr float kStartHoleMinX = -0.38f;
inline constexpr float kStartHoleMaxX = 0.38f;
inline constexpr float kStartHoleFrontZ = kPusherFrontZ - kPusherAmplitude - 0.1f;
inline constexpr float kStartHoleBackZ = kStartHoleFrontZ + 0.74f;
/// The start-hole volume lies a coin's width below the table's bottom, below the rim of any piece that the
/// table or a jam of pieces across the slot can still push back up: only a piece that falls clear enters it,
/// and once in it cannot be pushed back out and enter again.
inline constexpr float kStartZoneTop = kPusherBottom - 2.0f * kCoinRadius;
inline constexpr float kStartZoneBottom = kStartZoneTop - 0.15f;
/// The bin starts more than a coin's width below the volume, so a piece on edge has left the volume first.
inline constexpr float kStartBinTop = kStartZoneBottom - 2.0f * kCoinRadius - 0.1f;

// The winning pocket below the front edge and the side drops below the open sides, down to the catch tray.
inline constexpr float kPocketDepth = 0.9f;  ///< along z, in front of the front edge
inline constexpr float kGutterWidth = 1.0f;  ///< along x, beside the open sides
inline constexpr float kDropTop = -0.3f;     ///< the volumes start this far below the floor's top
inline constexpr float kDropBottom = -2.4f;
inline constexpr float kCatchTop = -2.6f;  ///< a tray under everything: a piece lying there was never taken

// The moving walls: side-wall pieces hidden in the walls that slide 4 units forward during bonus games and
// close the open sides.
inline constexpr float kMovingWallFrontZ = -0.3f;  ///< at rest
inline constexpr float kMovingWallBackZ = 1.1f;
inline constexpr float kMovingWallSpeed = 0.0625f;  ///< per frame: 64 frames out, exact in binary

// The shooter hangs above the back of the field, over the upper board; coins drop along a strip across it.
inline constexpr Vec3 kShooterPosition{0.0f, 2.9f, 1.9f};
inline constexpr float kShooterBaseWidth = 5.6f;
inline constexpr float kShotSpeed = 30.0f;   ///< toward the player: half a unit per second on a coin
inline constexpr float kShotTorque = 10.0f;  ///< a slow spin: about 2.7 radians per second

// The two prize chutes, above the upper board at either side.
inline constexpr Vec3 kChutePositions[2] = {{-2.3f, 2.7f, 1.9f}, {2.3f, 2.7f, 1.9f}};

// The box the pieces stay in: the field between the walls and, below it, the pockets and drops.
inline constexpr Vec3 kCabinetMin{-kFieldHalfWidth - kGutterWidth, kCatchTop, kFrontEdgeZ - kPocketDepth};
inline constexpr Vec3 kCabinetMax{kFieldHalfWidth + kGutterWidth, kWallTop, kBackWallZ};

}  // namespace velmora::playfield
