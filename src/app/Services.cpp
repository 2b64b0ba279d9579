#include "app/Services.h"

#include "app/CommandLine.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/MemoryStore.h"
#include "platform/sqlite/SqliteStore.h"

namespace velmora {

std::function<std::unique_ptr<PhysicsWorld>()> ScenePhysicsFactory() {
  return [] { return MakeBulletPhysics(); };
}

HeadlessServices::HeadlessServices(const Options& inOptions) : random(inOptions.seed) {
  // A headless run keeps its progress in memory unless it is given a folder, so it never touches the
  // player's.
  if (inOptions.dataDir.empty()) {
    store = std::make_unique<MemoryStore>();
  } else {
    store = OpenProgressStore(ResolveDataDir(inOptions.dataDir), log);
  }
}

EngineServices HeadlessServices::Get() {
  return {store.get(), &random, &log, &app, &audio, &banners, ScenePhysicsFactory()};
}

}  // namespace velmora
