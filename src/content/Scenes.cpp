#include "content/Scenes.h"

#include "content/SceneBuilders.h"
#include "lottery/GameController.h"
#include "lottery/LotteryTable.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "reels/ReelController.h"

namespace velmora {

namespace {

/// Wins a seven bonus a second into the scene: the bonus a player waits many minutes for, there to be seen.
class WinSevenAtOnce : public Component {
 public:
  WinSevenAtOnce() {
    RegisterOperation("WinSeven", [this] {
      const GameController& lottery = *GetComponent<GameController>();
      GetComponent<ReelController>()->LeverOn(RoleCode::Seven, kReelDeray, kReelDeray, kReelDeray, kEndDeray,
                                              lottery.GetSevenPayout(), 0);
    });
  }
  void OnCreate() override { Schedule("WinSeven", 1.0f); }

 private:
  static constexpr float kReelDeray = 2.0f;  ///< s between the reels' stops, as the lottery plays them
  static constexpr float kEndDeray = 16.0f;  ///< s the seven's settlement lasts
};

/// A development scene: the game scene on its way into a seven bonus.
void BuildBonusScene(Scene& ioScene) {
  BuildGameScene(ioScene);
  ioScene.Find("GameController")->AddComponent<WinSevenAtOnce>();
}

struct GameScene {
  const char* name;
  void (*build)(Scene&);
};
constexpr GameScene kGameScenes[] = {
    {"TitleScene", BuildTitleScene}, {"GameScene", BuildGameScene},   {"DataScene", BuildDataScene},
    {"SSUScene", BuildSsuScene},     {"BonusScene", BuildBonusScene},
};

}  // namespace

void RegisterGameScenes(Engine& ioEngine) {
  for (const GameScene& scene : kGameScenes)
    ioEngine.RegisterScene(scene.name, scene.build);
}

const std::vector<std::string>& GameSceneNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const GameScene& scene : kGameScenes)
      list.emplace_back(scene.name);
    return list;
  }();
  return names;
}

}  // namespace velmora
