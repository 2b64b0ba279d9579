#include "content/SceneBuilders.h"

namespace velmora {

void BuildPlayfield(Scene& ioScene, GameSceneContext& ioContext) {
  (void)ioScene;
  (void)ioContext;
}

}  // namespace velmora
