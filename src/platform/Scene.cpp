/*
 * Owns a scene's objects and takes them from creation through frames and contacts to removal.
 * Handles go through a slot table, while mObjects owns the memory and the updater and creation
 * lists hold raw component pointers. During the build, components only queue; RunCreationPasses
 * then adds the bodies and runs the creation calls, and later Instantiate calls do this for their
 * own subtree. Destruction first sets a flag, and EndFrame does the removal, so pointers taken
 * during a frame stay valid until then.
 */
#include "platform/Scene.h"

#include <algorithm>

#include "platform/Engine.h"

namespace velmora {

namespace {

bool IsInSubtree(const Object& inObject, const Object& inRoot) {
  for (const Object* object = &inObject; object != nullptr; object = object->GetParent()) {
    if (object == &inRoot) return true;
  }
  return false;
}

}  // namespace

TemplateRef MakeTemplate(std::string inName, std::function<void(Object&)> inBuild) {
  return std::make_shared<const ObjectTemplate>(ObjectTemplate{std::move(inName), std::move(inBuild)});
}

Scene::Scene(Engine& inEngine, std::string inName, std::unique_ptr<PhysicsWorld> inPhysics)
    : mEngine(inEngine), mName(std::move(inName)), mPhysics(std::move(inPhysics)) {}

Scene::~Scene() {
  // Children first would not matter: objects only point at each other, components are destroyed with them.
  mUpdaters.clear();
  mObjects.clear();
}

Object& Scene::CreateObject(std::string inName, Object* inParent) {
  uint32_t index;
  if (!mFreeSlots.empty()) {
    // RemoveDestroyed has already raised the generation of a freed slot, so handles to its former
    // object do not match the new one.
    index = mFreeSlots.back();
    mFreeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(mSlots.size());
    mSlots.push_back({});
  }
  Slot& slot = mSlots[index];
  auto object = std::make_unique<Object>(*this, std::move(inName), ObjectHandle{index, slot.generation});
  slot.object = object.get();
  if (inParent != nullptr) object->SetParent(inParent);
  mObjects.push_back(std::move(object));
  return *mObjects.back();
}

Object& Scene::Instantiate(const ObjectTemplate& inTemplate, Vec3 inPosition, Quat inRotation) {
  Object& object = CreateObject(inTemplate.name);
  inTemplate.build(object);
  // Placement follows the build and replaces any root position or rotation set there. It comes
  // before FinishCreation so that the body enters the physics world at its final pose.
  object.SetWorldPosition(inPosition);
  object.SetWorldRotation(inRotation);
  if (!mBuilding) FinishCreation(object);
  return object;
}

void Scene::FinishCreation(Object& ioObject) {
  std::vector<Component*> created;
  // Takes only the components of this subtree; others still waiting, such as those of an outer
  // template whose build is running, stay queued.
  std::erase_if(mAwaitingCreate, [&](Component* component) {
    if (!IsInSubtree(component->GetObject(), ioObject)) return false;
    created.push_back(component);
    return true;
  });
  // Bodies come before the creation calls, so forces applied in OnCreate reach the physics world.
  AddBodies(ioObject);
  CreatePassesFor(created);
  if (mObserver != nullptr) mObserver->OnObjectCreated(ioObject);
}

void Scene::Destroy(Object& ioObject, float inDelay) {
  if (inDelay <= 0.0f) {
    MarkDestroyed(ioObject);
    return;
  }
  // Kept as a handle because the object may be removed by other means before the delay ends.
  mPendingDestroy.push_back({ioObject.GetHandle(), mEngine.GetRunningTime() + inDelay});
}

Object* Scene::Find(std::string_view inName) const {
  for (const auto& object : mObjects) {
    if (object->GetName() == inName && !object->IsDestroyed()) return object.get();
  }
  return nullptr;
}

Object* Scene::Resolve(ObjectHandle inHandle) const {
  if (!inHandle.IsSet() || inHandle.index >= mSlots.size()) return nullptr;
  const Slot& slot = mSlots[inHandle.index];
  // A slot reused since the handle was made has another generation, so the old handle gives null
  // rather than the new object.
  return slot.generation == inHandle.generation ? slot.object : nullptr;
}

size_t Scene::GetObjectCount() const {
  return mObjects.size();
}

void Scene::RunCreationPasses() {
  // Cleared first so that objects instantiated by the creation calls below are finished at once.
  mBuilding = false;
  for (size_t i = 0; i < mObjects.size(); ++i) {
    // Roots are enough, since AddBodies descends into the children.
    if (mObjects[i]->GetParent() == nullptr) AddBodies(*mObjects[i]);
  }
  std::vector<Component*> created;
  created.swap(mAwaitingCreate);
  CreatePassesFor(created);
}

void Scene::RunFrame() {
  if (!mNewUpdaters.empty()) {
    // Updaters join here, so a component created during one frame gets its first OnFrame in the
    // next.
    mUpdaters.insert(mUpdaters.end(), mNewUpdaters.begin(), mNewUpdaters.end());
    mNewUpdaters.clear();
  }
  // Indexing, not iterators: components may create objects (which only queue new updaters) while we run.
  const size_t count = mUpdaters.size();
  for (size_t i = 0; i < count; ++i) {
    Component* component = mUpdaters[i];
    const Object& object = component->GetObject();
    if (!object.IsDestroyed() && object.IsActive()) component->OnFrame();
  }
}

void Scene::EndFrame(double inRunningTime) {
  if (!mPendingDestroy.empty()) {
    std::vector<PendingDestroy> due;
    std::erase_if(mPendingDestroy, [&](const PendingDestroy& entry) {
      if (entry.time > inRunningTime + kTimeSlack) return false;
      due.push_back(entry);
      return true;
    });
    for (const PendingDestroy& entry : due) {
      // The handle no longer resolves if the object was removed earlier, and the entry is then
      // skipped.
      if (Object* object = Resolve(entry.object)) MarkDestroyed(*object);
    }
  }
  if (mAnyDestroyed) RemoveDestroyed();
}

void Scene::DispatchContact(const ContactEvent& inEvent) {
  Object* first = Resolve(inEvent.first);
  Object* second = Resolve(inEvent.second);
  if (first == nullptr || second == nullptr) return;
  auto deliver = [&](Object& inTo, Object& inOther) {
    // Indexed because a reaction may add components and reallocate the vector; the components
    // themselves stay where they are.
    for (size_t i = 0; i < inTo.GetComponents().size(); ++i) {
      Component& component = *inTo.GetComponents()[i];
      switch (inEvent.kind) {
        case ContactEvent::Kind::TriggerEnter:
          component.OnTriggerEnter(inOther);
          break;
        case ContactEvent::Kind::TriggerLeave:
          component.OnTriggerLeave(inOther);
          break;
        case ContactEvent::Kind::Collision:
          component.OnCollision(inOther);
          break;
      }
    }
  };
  deliver(*first, *second);
  deliver(*second, *first);
}

void Scene::NotifyAppLeave() {
  for (size_t i = 0; i < mObjects.size(); ++i) {
    Object& object = *mObjects[i];
    if (object.IsDestroyed()) continue;
    for (size_t c = 0; c < object.GetComponents().size(); ++c)
      object.GetComponents()[c]->OnAppLeave();
  }
}

void Scene::RegisterComponent(Component& inComponent, bool inUpdates) {
  mAwaitingCreate.push_back(&inComponent);
  if (inUpdates) mNewUpdaters.push_back(&inComponent);
}

void Scene::CreatePassesFor(const std::vector<Component*>& inComponents) {
  // Every OnFirstCreate in the batch finishes before the first OnCreate, so OnCreate can rely on
  // what the others set up.
  for (Component* component : inComponents)
    component->OnFirstCreate();
  for (Component* component : inComponents)
    component->OnCreate();
}

void Scene::MarkDestroyed(Object& ioObject) {
  // Repeated calls end here, and the children were marked along with the object the first time.
  if (ioObject.mDestroyed) return;
  ioObject.mDestroyed = true;
  mAnyDestroyed = true;
  for (Object* child : ioObject.GetChildren())
    MarkDestroyed(*child);
}

void Scene::AddBodies(Object& ioObject) {
  // mInWorld keeps a body from being added twice when the subtree is walked again.
  if (ioObject.mBody && !ioObject.mInWorld) {
    mPhysics->AddBody(ioObject, *ioObject.mBody);
    ioObject.mInWorld = true;
  }
  for (Object* child : ioObject.GetChildren())
    AddBodies(*child);
}

void Scene::RemoveDestroyed() {
  mAnyDestroyed = false;
  auto ofDestroyed = [](Component* component) { return component->GetObject().IsDestroyed(); };
  // These lists hold raw pointers, so they are purged while the components still exist; the
  // objects are erased last.
  std::erase_if(mUpdaters, ofDestroyed);
  std::erase_if(mNewUpdaters, ofDestroyed);
  std::erase_if(mAwaitingCreate, ofDestroyed);
  for (auto& object : mObjects) {
    if (!object->IsDestroyed()) continue;
    // The observer is told while the object still has its body and its parent link.
    if (mObserver != nullptr) mObserver->OnObjectRemoved(*object);
    if (object->mInWorld) mPhysics->RemoveBody(*object);
    object->mInWorld = false;
    Object* parent = object->GetParent();
    // A destroyed parent goes in the same pass, so only a surviving one needs its child list
    // corrected.
    if (parent != nullptr && !parent->IsDestroyed()) std::erase(parent->mChildren, object.get());
    Slot& slot = mSlots[object->GetHandle().index];
    slot.object = nullptr;
    // Generation 0 means an unset handle, so the count wraps from 4294967295 to 1.
    if (++slot.generation == 0) slot.generation = 1;
    mFreeSlots.push_back(object->GetHandle().index);
  }
  // Erasing after the loop keeps each parent pointer valid while the loop reads it.
  std::erase_if(mObjects, [](const std::unique_ptr<Object>& object) { return object->IsDestroyed(); });
}

}  // namespace velmora
