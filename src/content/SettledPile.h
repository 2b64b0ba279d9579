#pragma once

#include "playfield/FieldKeeper.h"

namespace velmora {

/// The pile a first visit finds on the field, settled once by scripts/settle-pile and shipped as data, so it
/// is the same on every platform whatever its floating point.
ShippedField SettledPile();

}  // namespace velmora
