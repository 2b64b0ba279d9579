#pragma once

#include <array>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace velmora {

/// Up to four kinematic wall bodies that slide together 4 units along -z, a fixed step per frame, while the
/// flag is on, and slide back while it is off.
class MovingWall : public Component {
 public:
  static constexpr int kMaxWalls = 4;
  static constexpr float kTravel = 4.0f;  ///< how far out the walls go, world units

  void OnCreate() override;
  void OnFrame() override;

  /// Sends the walls out (true) or back (false); they turn at once, also in mid-travel.
  void SetMoveWallFlg(bool inMoveWallFlg);

  std::vector<Object*> movingWall;  ///< the wall bodies, at most four
  float speed = 0.0f;               ///< distance moved per frame, world units

 private:
  std::array<Vec3, kMaxWalls> startPosition{};  ///< local positions at creation
  float z = 0.0f;                               ///< current offset along z, -4..0
  bool moveWallFlg = false;
};

}  // namespace velmora
