#include "content/Scenes.h"

#include "content/SceneBuilders.h"
#include "platform/Engine.h"

namespace velmora {

void RegisterGameScenes(Engine& ioEngine) {
  ioEngine.RegisterScene("TitleScene", BuildTitleScene);
  ioEngine.RegisterScene("GameScene", BuildGameScene);
  ioEngine.RegisterScene("DataScene", BuildDataScene);
  ioEngine.RegisterScene("SSUScene", BuildSsuScene);
}

}  // namespace velmora
