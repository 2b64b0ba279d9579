#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Ads.h"
#include "platform/App.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/MemoryStore.h"
#include "platform/headless/RecordingAudio.h"
#include "support/ScriptedRandom.h"

namespace velmora::test {

/// An engine on headless services for tests: store in memory (or one given), draws from a TestRandom, log
/// lines captured, sounds recorded, frames of 1/60 s.
class TestEngine {
 public:
  explicit TestEngine(KeyValueStore* inStore = nullptr,
                      std::function<std::unique_ptr<PhysicsWorld>()> inPhysics = nullptr);

  /// Loads a scene built by the given function (registered under the name).
  Scene& Load(const std::string& inName, SceneBuilder inBuilder);
  /// Steps frames of 1/60 s (or the given frame time).
  void Step(int inFrames = 1, float inFrameTime = kFrameTime);
  Scene& GetScene() { return *engine->GetScene(); }
  /// Log lines that start with the prefix.
  std::vector<std::string> LinesStartingWith(const std::string& inPrefix) const;

  MemoryStore memoryStore;
  KeyValueStore* store;
  TestRandom random;
  Log log;
  std::vector<std::string> logLines;
  HeadlessApp app;
  RecordingAudio audio;
  HouseBannerService banners;
  std::unique_ptr<Engine> engine;
};

}  // namespace velmora::test
