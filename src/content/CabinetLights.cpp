#include "content/SceneBuilders.h"

namespace velmora {

void BuildCabinetLights(Scene& ioScene, GameSceneContext& ioContext) {
  (void)ioScene;
  (void)ioContext;
}

}  // namespace velmora
