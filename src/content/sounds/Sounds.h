#pragma once

#include <string_view>

#include "platform/Audio.h"

namespace velmora {

/// The game's sound clips, synthesized by our own code on first use and shared afterwards.
/// Names: "coin_drop", "pocket1".."pocket3", "coin_strike1".."coin_strike3", "reel_stop", "lever", "replay",
/// "payout", "bonus_regular", "bonus_big", "red", "rainbow", "chance", "game_get", "bgm".
ClipRef GetSound(std::string_view inName);

}  // namespace velmora
