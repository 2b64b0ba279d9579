#pragma once

namespace velmora {

class Engine;

/// Registers the game's four scenes: "TitleScene", "GameScene", "DataScene" and "SSUScene".
void RegisterGameScenes(Engine& ioEngine);

}  // namespace velmora
