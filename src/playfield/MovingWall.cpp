/*
 * Slides a group of walls by one shared offset z, which OnFrame steps and clamps and then adds to
 * the positions recorded by OnCreate.
 */
#include "playfield/MovingWall.h"

#include <algorithm>

#include "platform/Assert.h"
#include "playfield/LocalMove.h"

namespace velmora {

void MovingWall::OnCreate() {
  // startPosition is a fixed array, so a fifth wall would be written past its end.
  VELMORA_ASSERT(movingWall.size() <= static_cast<size_t>(kMaxWalls), "MovingWall holds at most four walls");
  for (size_t i = 0; i < movingWall.size(); ++i) {
    VELMORA_ASSERT(movingWall[i] != nullptr, "MovingWall.movingWall has an empty entry");
    startPosition[i] = movingWall[i]->GetLocalPosition();
  }
}

void MovingWall::OnFrame() {
  if (moveWallFlg) {
    // The clamp makes any step size end exactly at the limit: at speed 0.3 the walls reach -4 on
    // frame 14.
    z = std::max(z - speed, -kTravel);
  } else {
    z = std::min(z + speed, 0.0f);
  }
  for (size_t i = 0; i < movingWall.size(); ++i)
    MoveKinematicLocal(*movingWall[i], startPosition[i] + Vec3(0.0f, 0.0f, z));
}

void MovingWall::SetMoveWallFlg(bool inMoveWallFlg) {
  moveWallFlg = inMoveWallFlg;
}

}  // namespace velmora
