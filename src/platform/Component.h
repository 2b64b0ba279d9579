#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class Engine;
class Object;
class Scene;
class Random;
class Log;
class KeyValueStore;
class AppServices;
class BannerService;
class AudioMixer;
struct InputState;

/// Game logic lives in components on objects. The engine calls, in this order: OnFirstCreate for every
/// component of a new scene, then OnCreate for every one ("at creation"), then once per frame OnFrame, the
/// contact reactions after the physics step, and operations when a bound control is used or their scheduled
/// time comes.
class Component {
 public:
  virtual ~Component() = default;

  virtual void OnFirstCreate() {}
  virtual void OnCreate() {}
  virtual void OnFrame() {}
  virtual void OnTriggerEnter(Object& inOther) { (void)inOther; }
  virtual void OnTriggerLeave(Object& inOther) { (void)inOther; }
  virtual void OnCollision(Object& inOther) { (void)inOther; }
  /// The application is being left without a scene change (window closed, signal, background).
  virtual void OnAppLeave() {}

  /// Runs an operation registered under this name; returns false when there is none.
  bool CallOperation(std::string_view inName);
  bool HasOperation(std::string_view inName) const;

  Object& GetObject() const { return *mObject; }
  Scene& GetScene() const;
  Engine& GetEngine() const;
  template <class T>
  T* GetComponent() const;

 protected:
  /// Makes an operation callable by name: by controls bound to it and by Schedule.
  void RegisterOperation(std::string inName, std::function<void()> inOperation);
  /// Runs one of this component's operations once, on the first frame at or after the delay (seconds).
  void Schedule(std::string_view inName, float inDelay);

  float GetFrameTime() const;    ///< seconds of the current frame
  float GetRunningTime() const;  ///< seconds since start, as at the beginning of the frame
  Random& GetRandom() const;
  Log& GetLog() const;
  KeyValueStore& GetStore() const;
  InputState& GetInput() const;
  AppServices& GetApp() const;
  BannerService& GetBanners() const;
  AudioMixer& GetMixer() const;

 private:
  friend class Object;
  Object* mObject = nullptr;
  std::vector<std::pair<std::string, std::function<void()>>> mOperations;
};

}  // namespace velmora

#include "platform/Object.h"

namespace velmora {

template <class T>
T* Component::GetComponent() const {
  return mObject->GetComponent<T>();
}

}  // namespace velmora
