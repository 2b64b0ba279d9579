#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace velmora {

class Random;
class Log;
class KeyValueStore;
class AppServices;
class BannerService;

/// The services a run is made of; the engine does not own them.
struct EngineServices {
  KeyValueStore* store = nullptr;
  Random* random = nullptr;
  Log* log = nullptr;
  AppServices* app = nullptr;
  AudioOutput* audio = nullptr;
  BannerService* banners = nullptr;
  /// Makes the physics world of each scene that is loaded; null gives NullPhysics.
  std::function<std::unique_ptr<PhysicsWorld>()> makePhysics;
};

using SceneBuilder = std::function<void(Scene&)>;

/// The fixed step of headless and simulated runs, and the frame rate the window paces itself to.
inline constexpr int kFramesPerSecond = 60;
inline constexpr float kFrameTime = 1.0f / kFramesPerSecond;  ///< s

/// Runs scenes frame by frame. One frame: queued control actions, every component's OnFrame, due scheduled
/// operations, the physics step and its contact reactions, then end-of-frame destruction and scene loading.
class Engine {
 public:
  explicit Engine(EngineServices inServices);
  ~Engine();

  void RegisterScene(std::string inName, SceneBuilder inBuilder);
  bool HasScene(std::string_view inName) const;
  /// The registered scenes' names, in alphabetical order.
  std::vector<std::string> GetSceneNames() const;
  /// Loads a scene by name at the end of the current frame (at once when no frame is running).
  void LoadScene(std::string_view inName);
  /// Advances one frame of inFrameTime seconds.
  void StepFrame(float inFrameTime);

  Scene* GetScene() const { return mScene.get(); }
  float GetFrameTime() const { return mFrameTime; }
  double GetRunningTime() const { return mRunningTime; }
  uint64_t GetFrameCount() const { return mFrameCount; }

  InputState& GetInput() { return mInput; }
  KeyValueStore& GetStore() const { return *mServices.store; }
  Random& GetRandom() const { return *mServices.random; }
  Log& GetLog() const { return *mServices.log; }
  AppServices& GetApp() const { return *mServices.app; }
  AudioOutput& GetAudio() const { return *mServices.audio; }
  BannerService& GetBanners() const { return *mServices.banners; }
  AudioMixer& GetMixer() { return mMixer; }

  /// A control was used: its bound operation runs at the start of the next frame.
  void QueueAction(const OperationBinding& inBinding);
  /// Runs a bound operation now, if its object still lives.
  void Invoke(const OperationBinding& inBinding);
  /// Runs a component's own operation once, on the first frame at or after the delay.
  void Schedule(Component& inComponent, std::string_view inName, float inDelay);
  /// The application is being left (window closed, signal, background): every component may save.
  void NotifyAppLeave();

 private:
  struct Scheduled {
    ObjectHandle object;
    Component* component;
    std::string name;
    double time;
    uint64_t order;
  };

  void SwapScene();
  void RunScheduled();
  void StepPhysics();

  EngineServices mServices;
  AudioMixer mMixer;
  std::map<std::string, SceneBuilder, std::less<>> mBuilders;
  std::unique_ptr<Scene> mScene;
  std::string mPendingScene;
  bool mInFrame = false;
  InputState mInput;
  std::vector<OperationBinding> mActions;
  std::vector<Scheduled> mScheduled;
  std::vector<ContactEvent> mEvents;
  uint64_t mScheduleOrder = 0;
  float mFrameTime = 0.0f;
  double mRunningTime = 0.0;
  uint64_t mFrameCount = 0;
};

}  // namespace velmora
