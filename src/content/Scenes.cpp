#include "content/Scenes.h"

#include "content/SceneBuilders.h"
#include "platform/Engine.h"

namespace velmora {

namespace {

struct GameScene {
  const char* name;
  void (*build)(Scene&);
};
constexpr GameScene kGameScenes[] = {
    {"TitleScene", BuildTitleScene},
    {"GameScene", BuildGameScene},
    {"DataScene", BuildDataScene},
    {"SSUScene", BuildSsuScene},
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
