#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace velmora {

class Engine;

/// A piece of scene content instantiated at run time (a coin, a gem, an effect): it fills in a fresh object.
/// Templates are shared and never change.
struct ObjectTemplate {
  std::string name;
  std::function<void(Object&)> build;
};
using TemplateRef = std::shared_ptr<const ObjectTemplate>;

TemplateRef MakeTemplate(std::string inName, std::function<void(Object&)> inBuild);

/// Slack (s) with which a due time (a scheduled operation, a delayed destruction) is met: the running time is
/// a sum of float frame times, so a delay of a whole number of frames falls due on its frame, not one late.
inline constexpr double kTimeSlack = 1e-6;

/// Watches a scene's objects come and go at run time (tools such as the simulator's accounting).
class SceneObserver {
 public:
  virtual ~SceneObserver() = default;
  /// An object made at run time has been created (its creation passes have run).
  virtual void OnObjectCreated(Object& inObject) { (void)inObject; }
  /// A destroyed object is about to be removed; it is still whole.
  virtual void OnObjectRemoved(Object& inObject) { (void)inObject; }
};

/// The objects of one loaded scene, its physics world, and what is to be destroyed at the end of the frame.
class Scene {
 public:
  Scene(Engine& inEngine, std::string inName, std::unique_ptr<PhysicsWorld> inPhysics);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& GetName() const { return mName; }
  Engine& GetEngine() const { return mEngine; }
  PhysicsWorld& GetPhysics() const { return *mPhysics; }

  /// Makes an empty object. While the scene is being built its components wait for the scene's creation
  /// passes; later, call FinishCreation once it is filled in (Instantiate does).
  Object& CreateObject(std::string inName, Object* inParent = nullptr);
  /// Creates an object from a template at a world position and rotation and runs its creation passes.
  Object& Instantiate(const ObjectTemplate& inTemplate, Vec3 inPosition, Quat inRotation);
  /// Runs the creation passes of an object made at run time and of its children.
  void FinishCreation(Object& ioObject);
  /// Destroys the object and its children at the end of the frame in which the delay (seconds) has passed.
  void Destroy(Object& ioObject, float inDelay = 0.0f);

  Object* Find(std::string_view inName) const;
  Object* Resolve(ObjectHandle inHandle) const;
  /// The first component of class T on any object, or null.
  template <class T>
  T* FindComponent() const;
  /// Visits every live object in creation order (also those marked for destruction this frame).
  template <class F>
  void ForEachObject(F&& inVisit) const;
  size_t GetObjectCount() const;
  /// At most one observer; null removes it. It must outlive the scene or be removed first.
  void SetObserver(SceneObserver* inObserver) { mObserver = inObserver; }

  // Called by the engine.
  void RunCreationPasses();
  void RunFrame();
  void EndFrame(double inRunningTime);
  void DispatchContact(const ContactEvent& inEvent);
  void NotifyAppLeave();
  bool IsBuilding() const { return mBuilding; }

 private:
  friend class Object;
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  struct PendingDestroy {
    ObjectHandle object;
    double time;
  };

  void RegisterComponent(Component& inComponent, bool inUpdates);
  void CreatePassesFor(const std::vector<Component*>& inComponents);
  void MarkDestroyed(Object& ioObject);
  void AddBodies(Object& ioObject);
  void RemoveDestroyed();

  Engine& mEngine;
  std::string mName;
  std::unique_ptr<PhysicsWorld> mPhysics;
  std::vector<std::unique_ptr<Object>> mObjects;
  std::vector<Slot> mSlots;
  std::vector<uint32_t> mFreeSlots;
  std::vector<Component*> mUpdaters;
  std::vector<Component*> mNewUpdaters;     ///< join the frame loop at the next frame
  std::vector<Component*> mAwaitingCreate;  ///< added while building, before the creation passes
  std::vector<PendingDestroy> mPendingDestroy;
  SceneObserver* mObserver = nullptr;
  bool mBuilding = true;
  bool mAnyDestroyed = false;
};

template <class T>
T* Scene::FindComponent() const {
  for (const auto& object : mObjects) {
    if (T* found = object->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class F>
void Scene::ForEachObject(F&& inVisit) const {
  for (const auto& object : mObjects)
    inVisit(*object);
}

}  // namespace velmora
