#pragma once

namespace velmora {

struct Options;

/// Plays the game scene headless like a player and reports its economy.
int RunSimulation(const Options& inOptions);

}  // namespace velmora
