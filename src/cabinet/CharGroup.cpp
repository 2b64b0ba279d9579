/*
 * Scales pieces across their face; each keeps its own local depth scale.
 */
#include "cabinet/CharGroup.h"

namespace velmora {

void ScaleCharGroup(const std::vector<Object*>& inPieces, float inScale) {
  for (Object* piece : inPieces) {
    piece->SetLocalScale({inScale, inScale, piece->GetLocalScale().z});
  }
}

}  // namespace velmora
