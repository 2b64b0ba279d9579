/*
 * Implements an object's transform chain, its optional parts and its link to the scene's physics.
 * Only local values are stored; world values are worked out on each call by recursing through the
 * parents, so moving a parent needs no update of its children. Physics calls and component
 * registration are passed on to the scene that holds the object.
 */
#include "platform/Object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"
#include "platform/Scene.h"

namespace velmora {

Object::Object(Scene& inScene, std::string inName, ObjectHandle inHandle)
    : mScene(&inScene), mName(std::move(inName)), mHandle(inHandle) {}

Object::~Object() = default;

bool Object::IsActive() const {
  for (const Object* object = this; object != nullptr; object = object->mParent) {
    if (!object->mActive) return false;
  }
  return true;
}

Vec3 Object::GetWorldPosition() const {
  if (mParent == nullptr) return mLocalPosition;
  return Vec3(mParent->GetWorldMatrix() * glm::vec4(mLocalPosition, 1.0f));
}

void Object::SetWorldPosition(Vec3 inPosition) {
  if (mParent == nullptr) {
    mLocalPosition = inPosition;
    return;
  }
  // Undoes the parent's matrix, which must be invertible, so no parent scale may be zero. With an
  // unrotated parent at (10, 0, 0) and scale 2, world (12, 0, 0) is stored as local (1, 0, 0).
  mLocalPosition = Vec3(glm::inverse(mParent->GetWorldMatrix()) * glm::vec4(inPosition, 1.0f));
}

Quat Object::GetWorldRotation() const {
  if (mParent == nullptr) return mLocalRotation;
  return mParent->GetWorldRotation() * mLocalRotation;
}

void Object::SetWorldRotation(Quat inRotation) {
  if (mParent == nullptr) {
    mLocalRotation = inRotation;
    return;
  }
  mLocalRotation = glm::inverse(mParent->GetWorldRotation()) * inRotation;
}

glm::mat4 Object::GetWorldMatrix() const {
  // Read right to left: scale, then rotate, then translate, so the scale does not stretch the
  // object's own position.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), mLocalPosition) * glm::mat4_cast(mLocalRotation) *
                    glm::scale(glm::mat4(1.0f), mLocalScale);
  if (mParent == nullptr) return local;
  return mParent->GetWorldMatrix() * local;
}

Vec3 Object::GetForward() const {
  return glm::normalize(GetWorldRotation() * Vec3(0.0f, 0.0f, 1.0f));
}

void Object::SetParent(Object* inParent) {
  // Both ends of the link change together, because the scene walks mChildren to add bodies and
  // mark destruction. The new parent must not be the object or one of its descendants, or walks up
  // the chain would never end.
  if (mParent != nullptr) std::erase(mParent->mChildren, this);
  mParent = inParent;
  if (mParent != nullptr) mParent->mChildren.push_back(this);
}

Renderable& Object::SetRenderable(std::string inMesh, MaterialRef inMaterial) {
  // Replaces any earlier renderable, which ends references to it.
  mRenderable = std::make_unique<Renderable>(Renderable{std::move(inMesh), std::move(inMaterial)});
  return *mRenderable;
}

UiElement& Object::SetUi(UiElement inElement) {
  mUi = std::make_unique<UiElement>(std::move(inElement));
  return *mUi;
}

SoundSource& Object::AddSoundSource() {
  mSound = std::make_unique<SoundSource>(mScene->GetEngine().GetAudio());
  mSound->name = mName;
  return *mSound;
}

void Object::SetBody(BodyDef inDef) {
  mBody = std::make_unique<BodyDef>(std::move(inDef));
}

ParticleSystem& Object::SetParticles(ParticleSystem inParticles) {
  mParticles = std::make_unique<ParticleSystem>(std::move(inParticles));
  return *mParticles;
}

void Object::AddForce(Vec3 inForce) {
  // Until the scene has added the body, and after it has removed it, the force is dropped.
  if (mInWorld) mScene->GetPhysics().AddForce(*this, inForce);
}

void Object::AddTorque(Vec3 inTorque) {
  if (mInWorld) mScene->GetPhysics().AddTorque(*this, inTorque);
}

void Object::MoveKinematic(Vec3 inWorldPosition) {
  if (mInWorld) mScene->GetPhysics().MoveKinematic(*this, inWorldPosition);
}

void Object::AttachComponent(std::unique_ptr<Component> inComponent, bool inUpdates) {
  inComponent->mObject = this;
  // Taken before the move, which leaves inComponent null.
  Component& component = *inComponent;
  mComponents.push_back(std::move(inComponent));
  mScene->RegisterComponent(component, inUpdates);
}

}  // namespace velmora
