#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Audio.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Ui.h"

namespace velmora {

class Component;
class Scene;

/// An object of a scene: a name, a tag, an active flag, a transform, components, and the optional engine
/// parts (a mesh, a UI element, a sound source, a body, a particle effect). The scene owns it.
class Object {
 public:
  Object(Scene& inScene, std::string inName, ObjectHandle inHandle);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& GetName() const { return mName; }
  const std::string& GetTag() const { return mTag; }
  void SetTag(std::string inTag) { mTag = std::move(inTag); }
  ObjectHandle GetHandle() const { return mHandle; }
  Scene& GetScene() const { return *mScene; }

  /// Shown and running: its own flag and every parent's are set.
  bool IsActive() const;
  bool IsActiveSelf() const { return mActive; }
  void SetActive(bool inActive) { mActive = inActive; }
  /// Marked for destruction; it stays readable until the end of the frame.
  bool IsDestroyed() const { return mDestroyed; }

  // Transform. Local values are relative to the parent; world values include every parent.
  Vec3 GetLocalPosition() const { return mLocalPosition; }
  void SetLocalPosition(Vec3 inPosition) { mLocalPosition = inPosition; }
  Quat GetLocalRotation() const { return mLocalRotation; }
  void SetLocalRotation(Quat inRotation) { mLocalRotation = inRotation; }
  Vec3 GetLocalScale() const { return mLocalScale; }
  void SetLocalScale(Vec3 inScale) { mLocalScale = inScale; }
  Vec3 GetWorldPosition() const;
  void SetWorldPosition(Vec3 inPosition);
  Quat GetWorldRotation() const;
  void SetWorldRotation(Quat inRotation);
  /// The world matrix: translation, rotation and scale of the object and its parents.
  glm::mat4 GetWorldMatrix() const;
  /// The object's +z axis in world space.
  Vec3 GetForward() const;
  Object* GetParent() const { return mParent; }
  const std::vector<Object*>& GetChildren() const { return mChildren; }
  /// Moves the object under a new parent (or to the root), keeping its local values.
  void SetParent(Object* inParent);

  /// The first component of class T (or derived from it), or null.
  template <class T>
  T* GetComponent() const;
  /// Adds a component; at scene build its creation passes run with the scene's, later at once.
  template <class T, class... Args>
  T& AddComponent(Args&&... inArgs);
  const std::vector<std::unique_ptr<Component>>& GetComponents() const { return mComponents; }

  Renderable* GetRenderable() const { return mRenderable.get(); }
  Renderable& SetRenderable(std::string inMesh, MaterialRef inMaterial);
  UiElement* GetUi() const { return mUi.get(); }
  UiElement& SetUi(UiElement inElement);
  SoundSource* GetSoundSource() const { return mSound.get(); }
  SoundSource& AddSoundSource();
  const BodyDef* GetBodyDef() const { return mBody.get(); }
  /// Gives the object a body; it enters the physics world when the object is created.
  void SetBody(BodyDef inDef);
  ParticleSystem* GetParticles() const { return mParticles.get(); }
  ParticleSystem& SetParticles(ParticleSystem inParticles);

  // Physics through the scene's world; ignored for objects without a body.
  void AddForce(Vec3 inForce);
  void AddTorque(Vec3 inTorque);
  void MoveKinematic(Vec3 inWorldPosition);

 private:
  friend class Scene;
  void AttachComponent(std::unique_ptr<Component> inComponent, bool inUpdates);

  Scene* mScene;
  std::string mName;
  std::string mTag = "Untagged";
  ObjectHandle mHandle;
  bool mActive = true;
  bool mDestroyed = false;
  bool mInWorld = false;  ///< its body has been added to the physics world

  Vec3 mLocalPosition{0.0f, 0.0f, 0.0f};
  Quat mLocalRotation = kIdentityRotation;
  Vec3 mLocalScale{1.0f, 1.0f, 1.0f};
  Object* mParent = nullptr;
  std::vector<Object*> mChildren;

  std::vector<std::unique_ptr<Component>> mComponents;
  std::unique_ptr<Renderable> mRenderable;
  std::unique_ptr<UiElement> mUi;
  std::unique_ptr<SoundSource> mSound;
  std::unique_ptr<BodyDef> mBody;
  std::unique_ptr<ParticleSystem> mParticles;
};

}  // namespace velmora

#include "platform/Component.h"

namespace velmora {

template <class T>
T* Object::GetComponent() const {
  for (const auto& component : mComponents) {
    if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
  }
  return nullptr;
}

template <class T, class... Args>
T& Object::AddComponent(Args&&... inArgs) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a class derived from Component");
  auto component = std::make_unique<T>(std::forward<Args>(inArgs)...);
  T& result = *component;
  // Per-frame work is opt-in: only classes that declare OnFrame join the frame loop.
  constexpr bool updates = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
  AttachComponent(std::move(component), updates);
  return result;
}

}  // namespace velmora
