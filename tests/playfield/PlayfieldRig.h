#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bank/CoinHolder.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/headless/NullPhysics.h"
#include "support/TestEngine.h"

namespace velmora::test {

/// A physics world that moves nothing and writes down every push, so tests can see the force and torque a
/// piece was given. Kinematic moves land at once, as in NullPhysics.
class PushRecorder final : public PhysicsWorld {
 public:
  struct Push {
    ObjectHandle object;
    Vec3 force{0.0f};
    Vec3 torque{0.0f};
  };

  void AddBody(Object&, const BodyDef&) override {}
  void RemoveBody(Object&) override {}
  void AddForce(Object& ioObject, Vec3 inForce) override { Entry(ioObject).force += inForce; }
  void AddTorque(Object& ioObject, Vec3 inTorque) override { Entry(ioObject).torque += inTorque; }
  void MoveKinematic(Object& ioObject, Vec3 inWorldPosition) override {
    ioObject.SetWorldPosition(inWorldPosition);
  }
  void Step(float) override {}
  void TakeEvents(std::vector<ContactEvent>&) override {}

  /// The pushes given to an object, or null when it got none.
  const Push* Of(const Object& inObject) const {
    for (const Push& push : pushes) {
      if (push.object == inObject.GetHandle()) return &push;
    }
    return nullptr;
  }

  std::vector<Push> pushes;

 private:
  Push& Entry(Object& ioObject) {
    for (Push& push : pushes) {
      if (push.object == ioObject.GetHandle()) return push;
    }
    pushes.push_back({ioObject.GetHandle()});
    return pushes.back();
  }
};

/// A piece with its tag and a dynamic body, as the scene's templates make them.
inline TemplateRef PieceTemplate(const std::string& inTag, const std::string& inName = "") {
  return MakeTemplate(inName.empty() ? inTag : inName, [inTag](Object& ioPiece) {
    ioPiece.SetTag(inTag);
    BodyDef body;
    body.type = BodyType::Dynamic;
    body.shape.type = ShapeType::Cylinder;
    body.shape.halfExtents = {0.35f, 0.04f, 0.35f};
    ioPiece.SetBody(body);
  });
}

inline ClipRef Clip(const std::string& inName) {
  return std::make_shared<AudioClip>(AudioClip{inName});
}

/// A scene on the recording physics with the controller "GameController" carrying the coin bank; the test's
/// builder adds the rest.
class PlayfieldRig {
 public:
  explicit PlayfieldRig(std::function<void(Scene&, Object& controller)> inBuild)
      : run(nullptr, [this] {
          auto world = std::make_unique<PushRecorder>();
          physics = world.get();
          return world;
        }) {
    run.Load("Playfield", [this, inBuild](Scene& ioScene) {
      controller = &ioScene.CreateObject("GameController");
      bank = &controller->AddComponent<CoinHolder>();
      inBuild(ioScene, *controller);
    });
  }

  Scene& GetScene() { return run.GetScene(); }
  void Step(int inFrames = 1, float inFrameTime = kFrameTime) { run.Step(inFrames, inFrameTime); }

  /// Live objects of this name (made from the template of that name).
  int Count(const std::string& inName) {
    int count = 0;
    run.GetScene().ForEachObject(
        [&](const Object& object) { count += object.GetName() == inName && !object.IsDestroyed(); });
    return count;
  }

  std::vector<Object*> Named(const std::string& inName) {
    std::vector<Object*> found;
    run.GetScene().ForEachObject([&](Object& object) {
      if (object.GetName() == inName && !object.IsDestroyed()) found.push_back(&object);
    });
    return found;
  }

  /// Sets the bank to exactly this many coins.
  void SetCoins(int inCoins) { bank->AddCoin(inCoins - bank->GetCoinAmount()); }

  /// Delivers a trigger or collision event as the engine does after a physics step.
  void Contact(ContactEvent::Kind inKind, Object& inFirst, Object& inSecond) {
    run.GetScene().DispatchContact({inKind, inFirst.GetHandle(), inSecond.GetHandle()});
  }

  TestEngine run;
  PushRecorder* physics = nullptr;
  Object* controller = nullptr;
  CoinHolder* bank = nullptr;
};

}  // namespace velmora::test
