/*
 * Puts together what an engine needs to run without a window, and uses it to show scenes to a
 * visitor. VisitScenes works on its own services and engine, and puts the shared language number
 * back at the end.
 */
#include "app/Services.h"

#include "app/CommandLine.h"
#include "bank/StoredKeys.h"
#include "i18n/TranslationTitleScene.h"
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

// Apart from the physics factory these are pointers into this object, so it has to stay in place
// and outlive the engine that uses them.
EngineServices HeadlessServices::Get() {
  return {store.get(), &random, &log, &app, &audio, &banners, ScenePhysicsFactory()};
}

void VisitScenes(const std::function<void(Engine&)>& inRegisterScenes,
                 const std::vector<std::string>& inScenes, int inLanguage,
                 const std::function<void(const Scene&)>& inVisit) {
  const int language = TranslationTitleScene::languageNum;
  // Default options name no data folder, so the store is in memory and the language written below
  // does not reach the player's progress.
  HeadlessServices services(Options{});
  services.log.SetSink([](std::string_view) {});
  services.store->SetInt(key::kLanguageNum, inLanguage);
  TranslationTitleScene::languageNum = inLanguage;
  EngineServices withoutPhysics = services.Get();
  withoutPhysics.makePhysics = nullptr;
  Engine engine(withoutPhysics);
  inRegisterScenes(engine);
  for (const std::string& name : inScenes.empty() ? engine.GetSceneNames() : inScenes) {
    if (!engine.HasScene(name)) continue;
    engine.LoadScene(name);
    engine.StepFrame(kFrameTime);
    // The scene belongs to the local engine, so inVisit must copy what it wants to keep.
    inVisit(*engine.GetScene());
  }
  TranslationTitleScene::languageNum = language;
}

}  // namespace velmora
