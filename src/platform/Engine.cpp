/*
 * Runs one scene at a time and carries out work that components ask for during a frame. Control
 * actions, delayed operations and scene loads are stored first and handled at fixed points of
 * StepFrame, so the scene is not torn down under the components that the frame is running. Stored
 * work pairs an object handle with a raw component pointer, and the handle must resolve before the
 * pointer is used. mRunningTime holds the start time of the frame until the frame's work is done.
 */
#include "platform/Engine.h"

#include <algorithm>

#include "platform/Assert.h"
#include "platform/Log.h"
#include "platform/headless/NullPhysics.h"

namespace velmora {

Engine::Engine(EngineServices inServices) : mServices(std::move(inServices)), mMixer(*mServices.audio) {
  VELMORA_ASSERT(mServices.store && mServices.random && mServices.log && mServices.app && mServices.audio &&
                     mServices.banners,
                 "EngineServices needs every service set; use the headless ones where there is no device");
}

Engine::~Engine() {
  // Members declared after mScene would otherwise be destroyed before it, while the scene's
  // objects can still reach the engine.
  mScene.reset();
}

void Engine::RegisterScene(std::string inName, SceneBuilder inBuilder) {
  mBuilders[std::move(inName)] = std::move(inBuilder);
}

bool Engine::HasScene(std::string_view inName) const {
  return mBuilders.find(inName) != mBuilders.end();
}

std::vector<std::string> Engine::GetSceneNames() const {
  std::vector<std::string> names;
  for (const auto& [name, builder] : mBuilders)
    names.push_back(name);
  return names;
}

void Engine::LoadScene(std::string_view inName) {
  VELMORA_ASSERT(HasScene(inName), "LoadScene needs a registered scene name");
  // A second request in the same frame replaces the first.
  mPendingScene = std::string(inName);
  if (!mInFrame) SwapScene();
}

void Engine::StepFrame(float inFrameTime) {
  mInFrame = true;
  mFrameTime = inFrameTime;
  mServices.audio->BeginFrame(mRunningTime);
  if (mScene) {
    MarkTouchesOverUi(*mScene, mInput);
    std::vector<OperationBinding> actions;
    // The swap leaves mActions free for actions queued by these operations; those run next frame
    // and cannot disturb this loop.
    actions.swap(mActions);
    for (const OperationBinding& action : actions)
      Invoke(action);
    mScene->RunFrame();
    RunScheduled();
    StepPhysics();
    mScene->EndFrame(mRunningTime);
  }
  if (!mPendingScene.empty()) SwapScene();
  mInput.EndFrame();
  mRunningTime += inFrameTime;
  ++mFrameCount;
  mInFrame = false;
}

void Engine::QueueAction(const OperationBinding& inBinding) {
  mActions.push_back(inBinding);
}

void Engine::Invoke(const OperationBinding& inBinding) {
  if (!inBinding.IsSet() || !mScene) return;
  // The component dies with its object, so the handle has to resolve before inBinding.component
  // may be touched.
  Object* object = mScene->Resolve(inBinding.object);
  if (object == nullptr || object->IsDestroyed()) return;
  inBinding.component->CallOperation(inBinding.operation);
}

void Engine::Schedule(Component& inComponent, std::string_view inName, float inDelay) {
  VELMORA_ASSERT(inComponent.HasOperation(inName), "Schedule needs an operation registered under that name");
  mScheduled.push_back({inComponent.GetObject().GetHandle(), &inComponent, std::string(inName),
                        mRunningTime + std::max(inDelay, 0.0f), mScheduleOrder++});
}

void Engine::NotifyAppLeave() {
  if (mScene) mScene->NotifyAppLeave();
}

void Engine::SwapScene() {
  const std::string name = std::move(mPendingScene);
  // A moved-from string has no guaranteed content, and StepFrame takes a non-empty name as a
  // request to load.
  mPendingScene.clear();
  // These lists hold pointers to components of the old scene, so they are emptied before it goes.
  mScheduled.clear();
  mActions.clear();
  mScene.reset();
  auto physics = mServices.makePhysics ? mServices.makePhysics() : std::make_unique<NullPhysics>();
  mScene = std::make_unique<Scene>(*this, name, std::move(physics));
  mBuilders.find(name)->second(*mScene);
  mScene->RunCreationPasses();
}

void Engine::RunScheduled() {
  if (mScheduled.empty()) return;
  std::vector<Scheduled> due;
  // Due entries leave the list before any runs, so an operation may call Schedule again; even a
  // zero delay then waits for the next frame. With 1/60 s frames, a delay of 0.05 s set at time 0
  // falls due when mRunningTime reaches 3/60, and kTimeSlack absorbs rounding in that sum.
  std::erase_if(mScheduled, [&](const Scheduled& entry) {
    if (entry.time > mRunningTime + kTimeSlack) return false;
    due.push_back(entry);
    return true;
  });
  std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
    // Equal times run in the order they were scheduled.
    return a.time != b.time ? a.time < b.time : a.order < b.order;
  });
  for (const Scheduled& entry : due) {
    Object* object = mScene->Resolve(entry.object);
    if (object == nullptr || object->IsDestroyed()) continue;
    entry.component->CallOperation(entry.name);
    // The rest belong to a scene that is about to be replaced, so they are dropped.
    if (!mPendingScene.empty()) break;
  }
}

void Engine::StepPhysics() {
  mScene->GetPhysics().Step(mFrameTime);
  mScene->GetPhysics().TakeEvents(mEvents);
  for (const ContactEvent& event : mEvents)
    mScene->DispatchContact(event);
  mEvents.clear();
}

}  // namespace velmora
