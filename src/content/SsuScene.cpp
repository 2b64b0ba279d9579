#include "content/SceneBuilders.h"

namespace velmora {

void BuildSsuScene(Scene& ioScene) { AddCamera(ioScene); }

}  // namespace velmora
