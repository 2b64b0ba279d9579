#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Ads.h"
#include "platform/App.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/RecordingAudio.h"

namespace velmora {

struct Options;

/// The physics world every scene of a run gets.
std::function<std::unique_ptr<PhysicsWorld>()> ScenePhysicsFactory();

/// Everything a run without a window needs: seeded draws, the log, a store, recorded sound, house banners.
struct HeadlessServices {
  explicit HeadlessServices(const Options& inOptions);

  SeededRandom random;
  Log log;
  std::unique_ptr<KeyValueStore> store;  ///< null when another copy of the game uses the data folder
  HeadlessApp app;
  RecordingAudio audio;
  HouseBannerService banners;

  EngineServices Get();
};

/// Builds each scene (every registered one when inScenes is empty) as it starts in play in a language, on
/// quiet headless services without physics, runs one frame of it and shows it to inVisit. The game's
/// language is as it was afterwards.
void VisitScenes(const std::function<void(Engine&)>& inRegisterScenes,
                 const std::vector<std::string>& inScenes, int inLanguage,
                 const std::function<void(const Scene&)>& inVisit);

}  // namespace velmora
