#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bullet/BulletPhysics.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Writes every contact reaction with the frame it came in, so tests can check order and timing.
class ContactLog : public Component {
 public:
  ContactLog(std::vector<std::string>& ioJournal, const int& inFrame)
      : mJournal(ioJournal), mFrame(inFrame) {}
  void OnTriggerEnter(Object& inOther) override { Write("enter", inOther); }
  void OnTriggerLeave(Object& inOther) override { Write("leave", inOther); }
  void OnCollision(Object& inOther) override { Write("hit", inOther); }

 private:
  void Write(const char* inWhat, Object& inOther) {
    mJournal.push_back(GetObject().GetName() + "." + inWhat + ":" + inOther.GetName() + "@" +
                       std::to_string(mFrame));
  }
  std::vector<std::string>& mJournal;
  const int& mFrame;
};

BodyDef Box(BodyType inType, Vec3 inHalf) {
  BodyDef def;
  def.type = inType;
  def.shape.type = ShapeType::Box;
  def.shape.halfExtents = inHalf;
  return def;
}

BodyDef Coin() {
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.shape.type = ShapeType::Cylinder;
  def.shape.halfExtents = {0.35f, 0.04f, 0.35f};
  return def;
}

// A scene on Bullet with a floor whose top is at y = 0, stepped frame by frame.
class BulletScene : public ::testing::Test {
 protected:
  BulletScene() : engine(nullptr, [] { return MakeBulletPhysics(); }) {
    scene = &engine.Load("Physics", [this](Scene& ioScene) {
      Object& floor = ioScene.CreateObject("floor");
      floor.SetWorldPosition({0.0f, -0.5f, 0.0f});
      floor.SetBody(Box(BodyType::Static, {10.0f, 0.5f, 10.0f}));
    });
  }

  Object& Add(const std::string& inName, const BodyDef& inDef, Vec3 inPosition) {
    Object& object = scene->CreateObject(inName);
    object.SetWorldPosition(inPosition);
    object.SetBody(inDef);
    object.AddComponent<ContactLog>(journal, frame);
    scene->FinishCreation(object);
    return object;
  }

  void Step(int inFrames) {
    for (int i = 0; i < inFrames; ++i) {
      ++frame;
      engine.Step(1, kFrame);
    }
  }

  test::TestEngine engine;
  Scene* scene = nullptr;
  std::vector<std::string> journal;
  int frame = 0;
};

TEST_F(BulletScene, BoxFallsAndRestsOnTheFloor) {
  Object& box = Add("box", Box(BodyType::Dynamic, {0.5f, 0.5f, 0.5f}), {0.0f, 3.0f, 0.0f});
  Step(30);
  EXPECT_NEAR(box.GetWorldPosition().y, 3.0f - 0.5f * 9.81f * 0.25f, 0.05f)
      << "falls freely for half a second";
  Step(150);
  EXPECT_NEAR(box.GetWorldPosition().y, 0.5f, 0.03f);
  EXPECT_NEAR(box.GetWorldPosition().x, 0.0f, 1e-3f);
}

TEST_F(BulletScene, TriggerReportsEnterAndLeaveOnceEach) {
  BodyDef sensor = Box(BodyType::Static, {1.0f, 0.25f, 1.0f});
  sensor.isTrigger = true;
  Add("hole", sensor, {0.0f, 2.0f, 0.0f});
  Object& coin = Add("coin", Coin(), {0.0f, 3.0f, 0.0f});
  Step(120);
  EXPECT_LT(coin.GetWorldPosition().y, 0.1f) << "a trigger pushes nothing";
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal[0].substr(0, journal[0].find('@')), "hole.enter:coin");
  EXPECT_EQ(journal[1].substr(0, journal[1].find('@')), "coin.enter:hole");
  EXPECT_EQ(journal[2].substr(0, journal[2].find('@')), "hole.leave:coin");
  EXPECT_EQ(journal[3].substr(0, journal[3].find('@')), "coin.leave:hole");
}

}  // namespace
}  // namespace velmora
