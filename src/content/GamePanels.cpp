#include "content/SceneBuilders.h"

namespace velmora {

void BuildGamePanels(Scene& ioScene, GameSceneContext& ioContext) {
  (void)ioScene;
  (void)ioContext;
}

}  // namespace velmora
