#include "content/SceneBuilders.h"

namespace velmora {

void BuildSlotMachine(Scene& ioScene, GameSceneContext& ioContext) {
  (void)ioScene;
  (void)ioContext;
}

}  // namespace velmora
