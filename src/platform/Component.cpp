/*
 * Gives components operations that can be called by name and short access to the engine's
 * services. RegisterOperation fills a list that CallOperation and HasOperation search from the
 * front. The getters and Schedule go through mObject to the scene and its engine, so they need
 * mObject to be set; it is still null in a component's constructor, where registering operations
 * already works.
 */
#include "platform/Component.h"

#include "platform/Engine.h"

namespace velmora {

// If a name was registered twice, the earlier entry runs and the later one is not reached.
bool Component::CallOperation(std::string_view inName) {
  for (auto& [name, operation] : mOperations) {
    if (name == inName) {
      // The function runs while it still sits in mOperations, so it must not register another
      // operation: growing the vector could move it away in the middle of its own call.
      operation();
      return true;
    }
  }
  return false;
}

bool Component::HasOperation(std::string_view inName) const {
  for (const auto& entry : mOperations) {
    if (entry.first == inName) return true;
  }
  return false;
}

Scene& Component::GetScene() const {
  return mObject->GetScene();
}
Engine& Component::GetEngine() const {
  return mObject->GetScene().GetEngine();
}

void Component::RegisterOperation(std::string inName, std::function<void()> inOperation) {
  mOperations.emplace_back(std::move(inName), std::move(inOperation));
}

void Component::Schedule(std::string_view inName, float inDelay) {
  GetEngine().Schedule(*this, inName, inDelay);
}

float Component::GetFrameTime() const {
  return GetEngine().GetFrameTime();
}
float Component::GetRunningTime() const {
  return static_cast<float>(GetEngine().GetRunningTime());
}
Random& Component::GetRandom() const {
  return GetEngine().GetRandom();
}
Log& Component::GetLog() const {
  return GetEngine().GetLog();
}
KeyValueStore& Component::GetStore() const {
  return GetEngine().GetStore();
}
InputState& Component::GetInput() const {
  return GetEngine().GetInput();
}
AppServices& Component::GetApp() const {
  return GetEngine().GetApp();
}
BannerService& Component::GetBanners() const {
  return GetEngine().GetBanners();
}
AudioMixer& Component::GetMixer() const {
  return GetEngine().GetMixer();
}

}  // namespace velmora
