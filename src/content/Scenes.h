#pragma once

#include <string>
#include <vector>

namespace velmora {

class Engine;

/// Registers the game's four scenes: "TitleScene", "GameScene", "DataScene" and "SSUScene".
void RegisterGameScenes(Engine& ioEngine);
/// Their names, in the order a player meets them.
const std::vector<std::string>& GameSceneNames();

}  // namespace velmora
