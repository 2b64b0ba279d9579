#include "content/SceneBuilders.h"

namespace velmora {

void BuildDataScene(Scene& ioScene) { AddCamera(ioScene); }

}  // namespace velmora
