#include "content/SceneBuilders.h"

namespace velmora {

void BuildTitleScene(Scene& ioScene) { AddCamera(ioScene); }

}  // namespace velmora
