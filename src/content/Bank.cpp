#include "content/SceneBuilders.h"

namespace velmora {

void BuildBank(Scene& ioScene, GameSceneContext& ioContext) {
  (void)ioScene;
  (void)ioContext;
}

}  // namespace velmora
