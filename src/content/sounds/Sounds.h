#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"

namespace velmora {

/// The game's sound clips, synthesized by our own code on first use and shared afterwards.
/// Names: "coin_drop", "pocket1".."pocket3", "coin_strike1".."coin_strike3", "reel_stop", "lever", "replay",
/// "payout", "bonus_regular", "bonus_big", "red", "rainbow", "chance", "game_get", and "bgm" (the background
/// music: a streamed clip, made while it plays, to be played on a looping source of the music group). Another
/// name is a programmer error.
ClipRef GetSound(std::string_view inName);

/// Every name GetSound knows.
std::vector<std::string> SoundNames();

}  // namespace velmora
