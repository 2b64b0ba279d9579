/*
 * Assembles the game scene: the camera, controller and canvas come first, then one context holding
 * their addresses passes through the builders in turn.
 */
#include "content/SceneBuilders.h"
#include "content/sounds/BackgroundMusic.h"

namespace velmora {

Object& AddCamera(Scene& ioScene) {
  Object& camera = ioScene.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.SetLocalPosition({0.0f, 3.0f, -12.5f});
  return camera;
}

void BuildGameScene(Scene& ioScene) {
  // Holds plain pointers to scene objects, so those must stay at their addresses while the
  // builders use it.
  GameSceneContext context;
  context.camera = &AddCamera(ioScene);
  context.camera->SetLocalRotation(glm::angleAxis(glm::radians(kGameCameraPitch), Vec3(1.0f, 0.0f, 0.0f)));
  context.controller = &ioScene.CreateObject("GameController");
  context.canvas = &ioScene.CreateObject("Canvas");
  BuildPlayfield(ioScene, context);
  BuildCabinetLights(ioScene, context);
  BuildBank(ioScene, context);
  BuildSlotMachine(ioScene, context);
  BuildGamePanels(ioScene, context);
  AddBackgroundMusic(ioScene);
}

}  // namespace velmora
