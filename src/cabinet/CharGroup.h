#pragma once

#include <vector>

#include "platform/Component.h"

namespace velmora {

/// The pieces that make up one character or label; whoever animates the character scales these.
class CharGroup : public Component {
 public:
  const std::vector<Object*>& GetCharGroup() const { return charGroup; }

  std::vector<Object*> charGroup;  ///< the pieces, children of the character object in the scenes we build
};

/// Sets every piece's local scale to (s, s, its own depth scale).
void ScaleCharGroup(const std::vector<Object*>& inPieces, float inScale);

}  // namespace velmora
