/*
 * Removes pieces that enter the trigger; objects with other tags stay untouched.
 */
#include "playfield/Destroyer.h"

#include "platform/Scene.h"
#include "playfield/Pieces.h"

namespace velmora {

void Destroyer::OnTriggerEnter(Object& inOther) {
  if (piece::IsPiece(inOther.GetTag())) GetScene().Destroy(inOther);
}

}  // namespace velmora
