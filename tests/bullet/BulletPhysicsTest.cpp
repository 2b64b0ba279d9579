#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/bullet/BulletPhysics.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

constexpr float kFrame = kFrameTime;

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
    scene = &engine.Load("Physics", [](Scene& ioScene) {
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

  // A board that reports collisions, with a coin dropped onto it from above; returns the coin.
  Object& DropCoinOnBoard() {
    BodyDef board = Box(BodyType::Static, {2.0f, 0.1f, 2.0f});
    board.reportCollisions = true;
    Add("board", board, {0.0f, 1.0f, 0.0f});
    BodyDef def = Coin();
    def.restitution = 0.0f;
    return Add("coin", def, {0.0f, 2.0f, 0.0f});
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

std::string Event(const std::string& inLine) {
  return inLine.substr(0, inLine.find('@'));
}

int Frame(const std::string& inLine) {
  return std::stoi(inLine.substr(inLine.find('@') + 1));
}

// The frame at whose end a falling piece's y first dropped to or below the level.
int FirstFrameAtOrBelow(const std::vector<float>& inHeights, float inLevel) {
  for (size_t i = 0; i < inHeights.size(); ++i) {
    if (inHeights[i] <= inLevel) return static_cast<int>(i) + 1;
  }
  return -1;
}

TEST_F(BulletScene, TriggerReportsEnterAndLeaveOnceEachInTheirFrames) {
  BodyDef sensor = Box(BodyType::Static, {1.0f, 0.25f, 1.0f});
  sensor.isTrigger = true;
  Add("hole", sensor, {0.0f, 2.0f, 0.0f});
  Object& coin = Add("coin", Coin(), {0.0f, 3.0f, 0.0f});
  std::vector<float> heights;
  for (int i = 0; i < 120; ++i) {
    Step(1);
    heights.push_back(coin.GetWorldPosition().y);
  }
  EXPECT_LT(coin.GetWorldPosition().y, 0.1f) << "a trigger pushes nothing";
  // The coin's faces are 0.04 from its centre; the volume spans 1.75..2.25.
  // Contacts are found at the start of each substep, so a crossing in a frame's last substep is reported in
  // the next frame.
  const int enter = FirstFrameAtOrBelow(heights, 2.25f + 0.04f);
  const int leave = FirstFrameAtOrBelow(heights, 1.75f - 0.04f);
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(Event(journal[0]), "hole.enter:coin");
  EXPECT_EQ(Event(journal[1]), "coin.enter:hole");
  EXPECT_EQ(Event(journal[2]), "hole.leave:coin");
  EXPECT_EQ(Event(journal[3]), "coin.leave:hole");
  EXPECT_GE(Frame(journal[0]), enter);
  EXPECT_LE(Frame(journal[0]), enter + 1);
  EXPECT_GE(Frame(journal[2]), leave);
  EXPECT_LE(Frame(journal[2]), leave + 1);
}

TEST_F(BulletScene, TriggerIgnoresStaticAndKinematicBodies) {
  BodyDef sensor = Box(BodyType::Static, {2.0f, 1.0f, 2.0f});
  sensor.isTrigger = true;
  Add("zone", sensor, {0.0f, 0.5f, 0.0f});
  Add("wall", Box(BodyType::Static, {0.2f, 1.0f, 1.0f}), {0.0f, 0.5f, 0.0f});
  Object& pusher = Add("pusher", Box(BodyType::Kinematic, {0.5f, 0.2f, 0.5f}), {1.0f, 0.3f, 0.0f});
  for (int i = 0; i < 30; ++i) {
    pusher.MoveKinematic({1.0f, 0.3f, 0.05f * static_cast<float>(i)});
    Step(1);
  }
  EXPECT_TRUE(journal.empty()) << journal.front();
}

struct ForceCase {
  const char* reason;
  float frameTime;  ///< seconds
};

class BulletForce : public BulletScene, public ::testing::WithParamInterface<ForceCase> {};

// A force and a torque added once act for one 1/60 s step: the change of velocity is F/m/60 (and of spin
// torque/I/60), whatever the frame time, and nothing more follows in later frames (the drift is measured once
// the push is over).
TEST_P(BulletForce, OnceActsForOneStep) {
  const float frameTime = GetParam().frameTime;
  BodyDef def = Coin();
  def.mass = 2.0f;
  Object& coin = Add("coin", def, {0.0f, 50.0f, 0.0f});
  const float inertia = 0.5f * 2.0f * 0.35f * 0.35f;  // a disc about its axis
  coin.AddForce({60.0f, 0.0f, 0.0f});
  coin.AddTorque({0.0f, inertia * 60.0f * 0.5f, 0.0f});
  const int frames = static_cast<int>(std::lround(0.25f / frameTime));
  engine.Step(frames, frameTime);
  const Vec3 afterPush = coin.GetWorldPosition();
  const float yawAfterPush = glm::eulerAngles(coin.GetWorldRotation()).y;
  engine.Step(frames, frameTime);
  // 0.5 m/s and 0.5 rad/s.
  const float elapsed = static_cast<float>(frames) * frameTime;
  EXPECT_NEAR(coin.GetWorldPosition().x - afterPush.x, 0.5f * elapsed, 1e-3f);
  EXPECT_NEAR(glm::eulerAngles(coin.GetWorldRotation()).y - yawAfterPush, 0.5f * elapsed, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, BulletForce,
                         ::testing::Values(ForceCase{"the headless frame", kFrame},
                                           ForceCase{"a slow frame of four substeps", 1.0f / 30.0f},
                                           ForceCase{"a fast frame, the step comes a frame later",
                                                     1.0f / 240.0f}));

TEST_F(BulletScene, CollisionStartsAreReportedOnceToBothObjects) {
  DropCoinOnBoard();
  Step(240);
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(Event(journal[0]), "board.hit:coin");
  EXPECT_EQ(Event(journal[1]), "coin.hit:board");
}

// A piece frozen on a body that reports collisions still touches it: woken and slid along, it starts no
// second contact.
TEST_F(BulletScene, ContactLastsWhileThePieceIsFrozen) {
  Object& coin = DropCoinOnBoard();
  Step(240);
  ASSERT_EQ(GetBulletStats(scene->GetPhysics()).frozen, 1);
  const Vec3 rest = coin.GetWorldPosition();
  coin.AddForce({0.0f, 0.0f, 90.0f});
  Step(60);
  ASSERT_GT(glm::distance(coin.GetWorldPosition(), rest), 0.05f) << "the push slides the coin";
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(BulletScene, DestroyedPieceLeavesNoOverlapBehind) {
  BodyDef sensor = Box(BodyType::Static, {1.0f, 0.5f, 1.0f});
  sensor.isTrigger = true;
  Object& zone = Add("zone", sensor, {0.0f, 0.5f, 0.0f});
  Object& first = Add("first", Coin(), {0.0f, 0.3f, 0.0f});
  Step(30);
  ASSERT_EQ(journal.size(), 2u) << "the coin is inside";
  const ObjectHandle firstHandle = first.GetHandle();
  scene->Destroy(first);
  Step(1);
  // The next object takes the freed slot; it must not inherit the overlap and leave a volume it never
  // entered.
  Object& second = Add("second", Coin(), {5.0f, 0.3f, 0.0f});
  EXPECT_EQ(second.GetHandle().index, firstHandle.index);
  Step(30);
  EXPECT_EQ(journal.size(), 2u) << journal.back();
  // And a coin that does enter now is reported as new.
  Object& third = Add("third", Coin(), {0.0f, 0.3f, 0.0f});
  Step(2);
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(Event(journal[2]), "zone.enter:third");
  scene->Destroy(zone);
  Step(30);
  EXPECT_EQ(journal.size(), 4u) << "a destroyed trigger reports nothing";
  EXPECT_LT(third.GetWorldPosition().y, 0.1f);
}

TEST_F(BulletScene, KinematicPusherWakesAndShovesARestingCoin) {
  Object& coin = Add("coin", Coin(), {0.0f, 0.05f, 0.0f});
  Step(240);
  const Vec3 rest = coin.GetWorldPosition();
  Step(60);
  ASSERT_EQ(coin.GetWorldPosition(), rest) << "the coin sleeps before the pusher comes";
  // A table 0.5 high, its front face starting 1 behind the coin, driven at 1.5 units per second.
  Object& pusher = Add("pusher", Box(BodyType::Kinematic, {1.0f, 0.25f, 0.5f}), {0.0f, 0.2f, -1.5f});
  for (int i = 1; i <= 90; ++i) {
    pusher.MoveKinematic({0.0f, 0.2f, -1.5f + 0.025f * static_cast<float>(i)});
    Step(1);
    ASSERT_GE(coin.GetWorldPosition().z - 0.35f, pusher.GetWorldPosition().z + 0.5f - 0.05f)
        << "the coin stays ahead of the face, frame " << i;
  }
  EXPECT_NEAR(pusher.GetWorldPosition().z, 0.75f, 1e-5f) << "the pusher reaches its target";
  EXPECT_GT(coin.GetWorldPosition().z, 1.5f) << "shoved forward";
  EXPECT_LT(coin.GetWorldPosition().y, 0.1f) << "still on the floor, not over the pusher";
}

// A packed layer of coins at rest moves as one when the pusher shoves its back row: no coin is left behind
// frozen in place, and none is driven into another.
TEST_F(BulletScene, PusherShovesARestingLayerAsOne) {
  std::vector<Object*> coins;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 5; ++column) {
      const Vec3 at{-1.4f + 0.71f * static_cast<float>(column), 0.05f, 0.71f * static_cast<float>(row)};
      coins.push_back(&Add("coin", Coin(), at));
    }
  }
  Step(180);
  std::vector<Vec3> rest;
  for (Object* coin : coins)
    rest.push_back(coin->GetWorldPosition());
  Step(30);
  for (size_t i = 0; i < coins.size(); ++i)
    ASSERT_EQ(coins[i]->GetWorldPosition(), rest[i]) << "at rest, coin " << i;
  Object& pusher = Add("pusher", Box(BodyType::Kinematic, {2.5f, 0.25f, 0.5f}), {0.0f, 0.2f, -1.0f});
  for (int i = 1; i <= 60; ++i) {
    pusher.MoveKinematic({0.0f, 0.2f, -1.0f + 0.02f * static_cast<float>(i)});
    Step(1);
  }
  for (size_t i = 0; i < coins.size(); ++i) {
    EXPECT_GT(coins[i]->GetWorldPosition().z - rest[i].z, 0.6f)
        << "coin " << i << " was shoved with the layer";
    EXPECT_LT(coins[i]->GetWorldPosition().y, 0.2f) << "coin " << i << " stays in the layer";
  }
}

// Coins resting on a moving table ride it as part of it: they keep their places on it frame after frame,
// and the one the table carries into a wall is stopped by the wall while the table slides on under it.
TEST_F(BulletScene, CoinsRideAMovingTableUntilAWallStopsThem) {
  Add("wall", Box(BodyType::Static, {0.2f, 1.0f, 3.0f}), {-3.2f, 0.5f, 0.0f});
  Object& table = Add("table", Box(BodyType::Kinematic, {2.0f, 0.2f, 1.0f}), {0.0f, 0.2f, 0.0f});
  std::vector<Object*> coins;
  for (int i = 0; i < 3; ++i)
    coins.push_back(&Add("coin", Coin(), {-1.4f + 0.9f * static_cast<float>(i), 0.45f, 0.0f}));
  coins.push_back(&Add("coin", Coin(), {0.5f, 0.55f, 0.1f}));  // on the last one
  auto drive = [&](int inFrames, auto inWhere) {
    for (int i = 0; i < inFrames; ++i) {
      table.MoveKinematic(inWhere(frame + 1));
      Step(1);
    }
  };
  auto sway = [](int inFrame) {
    return Vec3(0.4f * std::sin(0.03f * static_cast<float>(inFrame)), 0.2f, 0.0f);
  };
  drive(120, sway);
  std::vector<Vec3> onTable;
  for (Object* coin : coins)
    onTable.push_back(coin->GetWorldPosition() - table.GetWorldPosition());
  drive(60, sway);
  for (size_t i = 0; i < coins.size(); ++i)
    EXPECT_LT(glm::distance(coins[i]->GetWorldPosition() - table.GetWorldPosition(), onTable[i]), 1e-4f)
        << "coin " << i << " holds its place on the table";
  EXPECT_EQ(GetBulletStats(scene->GetPhysics()).riding, 4);

  // The table moves left to x = -1.6, which would take the first coin 0.35 into the wall's face at x = -3.
  const Vec3 end{-1.6f, 0.2f, 0.0f};
  drive(160, [&](int) { return glm::max(table.GetWorldPosition() - Vec3(0.01f, 0.0f, 0.0f), end); });
  const Vec3 first = coins[0]->GetWorldPosition();
  EXPECT_GT(first.x, -3.0f + 0.35f - 0.02f) << "not carried into the wall";
  EXPECT_GT(glm::distance(first - table.GetWorldPosition(), onTable[0]), 0.2f)
      << "the table slid on under it";
  EXPECT_GT(first.y, 0.4f) << "still on the table";
}

// A coin wedged between a wall and a coin pushed at it cannot move: once it has shown that, a steady push no
// longer wakes it, while a much harder one still does.
TEST_F(BulletScene, WedgedCoinStandsASteadyPushFrozen) {
  Add("wall", Box(BodyType::Static, {0.2f, 1.0f, 2.0f}), {-1.2f, 0.5f, 0.0f});
  Object& wedged = Add("wedged", Coin(), {-1.0f + 0.36f, 0.05f, 0.0f});
  Object& pushed = Add("pushed", Coin(), {-1.0f + 0.36f + 0.72f, 0.05f, 0.0f});
  Step(180);
  ASSERT_EQ(GetBulletStats(scene->GetPhysics()).frozen, 2);
  // Less its own friction, the pushed coin presses on the wedged one with about its weight.
  auto press = [&](float inForce, int inFrames) {
    int bothAwake = 0;
    for (int i = 0; i < inFrames; ++i) {
      pushed.AddForce({-inForce, 0.0f, 0.0f});
      Step(1);
      bothAwake += GetBulletStats(scene->GetPhysics()).awake == 2 ? 1 : 0;
    }
    return bothAwake;
  };
  press(15.0f, 60);
  const Vec3 rest = wedged.GetWorldPosition();
  EXPECT_EQ(press(15.0f, 120), 0) << "the wedged coin was woken again by the push it stood";
  EXPECT_LT(glm::distance(wedged.GetWorldPosition(), rest), 0.003f);
  EXPECT_GT(press(60.0f, 30), 0) << "a push four times as hard wakes it";
}

// A coin spun on its rim runs down within seconds and lies flat, as a real one does, instead of spinning on
// for ever.
TEST_F(BulletScene, SpunCoinComesToRestFlat) {
  Object& coin = scene->CreateObject("coin");
  coin.SetWorldPosition({0.0f, 0.36f, 0.0f});
  coin.SetWorldRotation(glm::angleAxis(1.45f, Vec3(1.0f, 0.0f, 0.0f)));
  coin.SetBody(Coin());
  scene->FinishCreation(coin);
  coin.AddTorque({0.0f, 20.0f, 0.0f});
  Step(600);
  EXPECT_EQ(GetBulletStats(scene->GetPhysics()).awake, 0) << "still spinning after 10 s";
  EXPECT_GT(std::abs((coin.GetWorldRotation() * Vec3(0.0f, 1.0f, 0.0f)).y), 0.99f);
}

// Coins dropped in a heap come to rest: after a few seconds every one holds still frame after frame (frozen
// or asleep), none sank into the floor, and the world reports them at rest.
TEST_F(BulletScene, CoinPileSettlesAndSleeps) {
  std::vector<Object*> coins;
  for (int i = 0; i < 60; ++i) {
    const float x = 0.45f * static_cast<float>(i % 5) - 0.9f;
    const float z = 0.45f * static_cast<float>((i / 5) % 4) - 0.7f;
    const Quat tilt =
        glm::angleAxis(0.3f * static_cast<float>(i % 7), glm::normalize(Vec3(1.0f, 0.0f, 0.5f)));
    coins.push_back(&Add("coin", Coin(), {x, 0.2f + 0.15f * static_cast<float>(i / 20), z}));
    coins.back()->SetWorldRotation(tilt);
  }
  Step(300);
  std::vector<Vec3> settled;
  for (Object* coin : coins)
    settled.push_back(coin->GetWorldPosition());
  Step(60);
  for (size_t i = 0; i < coins.size(); ++i) {
    EXPECT_EQ(coins[i]->GetWorldPosition(), settled[i]) << "coin " << i << " still moves";
    EXPECT_GT(coins[i]->GetWorldPosition().y, 0.0f) << "coin " << i << " sank into the floor";
  }
  const BulletStats stats = GetBulletStats(scene->GetPhysics());
  EXPECT_EQ(stats.pieces, 60);
  EXPECT_EQ(stats.awake, 0);
}

struct WakeCase {
  const char* reason;
  void (*disturb)(Scene& ioScene, Object& ioCoin, Object& ioStand);
};

class BulletWake : public BulletScene, public ::testing::WithParamInterface<WakeCase> {};

// A coin at rest on a stand is held still until something disturbs it; then it moves at once.
TEST_P(BulletWake, RestingCoinMovesWhenDisturbed) {
  Object& stand = Add("stand", Box(BodyType::Dynamic, {0.5f, 0.25f, 0.5f}), {0.0f, 0.25f, 0.0f});
  Object& coin = Add("coin", Coin(), {0.1f, 0.55f, 0.0f});
  Step(180);
  const Vec3 rest = coin.GetWorldPosition();
  Step(30);
  ASSERT_EQ(coin.GetWorldPosition(), rest) << "the coin rests before it is disturbed";
  GetParam().disturb(*scene, coin, stand);
  Step(30);
  EXPECT_GT(glm::distance(coin.GetWorldPosition(), rest), 0.05f) << GetParam().reason;
}

void DestroyStand(Scene& ioScene, Object&, Object& ioStand) {
  ioScene.Destroy(ioStand);
}

void PushStand(Scene&, Object&, Object& ioStand) {
  ioStand.AddForce({900.0f, 0.0f, 0.0f});
}

void PushCoin(Scene&, Object& ioCoin, Object&) {
  ioCoin.AddForce({0.0f, 0.0f, 300.0f});
}

void SlideCoinIntoIt(Scene& ioScene, Object& ioCoin, Object&) {
  Object& other = ioScene.CreateObject("slider");
  other.SetWorldPosition(ioCoin.GetWorldPosition() + Vec3(0.0f, 0.0f, 0.85f));
  other.SetBody(Coin());
  ioScene.FinishCreation(other);
  other.AddForce({0.0f, 0.0f, -180.0f});
}

INSTANTIATE_TEST_SUITE_P(Disturbances, BulletWake,
                         ::testing::Values(WakeCase{"its stand is destroyed: it falls", DestroyStand},
                                           WakeCase{"its stand is pushed away: it comes along or falls",
                                                    PushStand},
                                           WakeCase{"a force is added to it", PushCoin},
                                           WakeCase{"another coin slides into its rim", SlideCoinIntoIt}));

class BulletHang;

struct HangCase {
  const char* how;
  /// Holds the coin at (0.2, 1.05, 0) over the ledge's edge; returns what to take away to let it go.
  Object& (*hold)(BulletHang& ioScene);
};

void PrintTo(const HangCase& inCase, std::ostream* outStream) {
  *outStream << inCase.how;
}

class BulletHang : public BulletScene, public ::testing::WithParamInterface<HangCase> {
 public:
  Object& AddPiece(const std::string& inName, const BodyDef& inDef, Vec3 inPosition) {
    return Add(inName, inDef, inPosition);
  }
};

// A coin over a ledge's edge, its centre 0.2 beyond it, lies on its inner rim alone: held there, it stays
// awake, and it tips off as soon as what held it lets go.
TEST_P(BulletHang, CoinOverAnEdgeTipsOffOnceLetGo) {
  Add("ledge", Box(BodyType::Static, {2.0f, 0.5f, 2.0f}), {-2.0f, 0.5f, 0.0f});
  Object& holder = GetParam().hold(*this);
  Object& coin = Add("coin", Coin(), {0.2f, 1.05f, 0.0f});
  Step(240);
  ASSERT_GT(coin.GetWorldPosition().y, 0.9f) << "held over the edge";
  scene->Destroy(holder);
  Step(120);
  EXPECT_LT(coin.GetWorldPosition().y, 0.5f) << GetParam().how;
}

// A prop under the coin's outer half while a second coin settles on the ledge and the coin's inner rim and
// freezes there: a frozen piece cannot be lifted, but this one weighs far too little to pin the coin.
Object& PinnedByAFrozenCoin(BulletHang& ioScene) {
  ioScene.AddPiece("pin", Coin(), {-0.4f, 1.15f, 0.0f});
  return ioScene.AddPiece("prop", Box(BodyType::Static, {0.2f, 0.5f, 0.5f}), {0.5f, 0.5f, 0.0f});
}

// A bar across the coin's inner rim for four seconds, longer than Bullet waits before it puts a still body
// to sleep.
Object& UnderABar(BulletHang& ioScene) {
  return ioScene.AddPiece("bar", Box(BodyType::Static, {0.1f, 0.1f, 1.0f}), {-0.1f, 1.19f, 0.0f});
}

INSTANTIATE_TEST_SUITE_P(Holds, BulletHang,
                         ::testing::Values(HangCase{"pinned by a coin frozen on its inner rim",
                                                    PinnedByAFrozenCoin},
                                           HangCase{"pressed down at its inner rim by a bar", UnderABar}));

// Two worlds fed the same bodies and pushes end in the same state, to the bit.
TEST(BulletDeterminism, SameInputsGiveTheSameWorld) {
  auto run = [] {
    test::TestEngine engine(nullptr, [] { return MakeBulletPhysics(); });
    Scene& scene = engine.Load("Same", [](Scene& ioScene) {
      Object& floor = ioScene.CreateObject("floor");
      floor.SetWorldPosition({0.0f, -0.5f, 0.0f});
      floor.SetBody(Box(BodyType::Static, {4.0f, 0.5f, 4.0f}));
    });
    Object& pusher = scene.CreateObject("pusher");
    pusher.SetWorldPosition({0.0f, 0.2f, -2.0f});
    pusher.SetBody(Box(BodyType::Kinematic, {3.0f, 0.25f, 0.5f}));
    scene.FinishCreation(pusher);
    std::vector<Object*> coins;
    for (int i = 0; i < 80; ++i) {
      Object& coin = scene.CreateObject("coin");
      coin.SetWorldPosition({0.37f * static_cast<float>(i % 9) - 1.5f,
                             0.3f + 0.1f * static_cast<float>(i / 9),
                             0.41f * static_cast<float>(i % 5) - 1.0f});
      coin.SetWorldRotation(glm::angleAxis(0.2f * static_cast<float>(i % 6), Vec3(0.6f, 0.0f, 0.8f)));
      coin.SetBody(Coin());
      scene.FinishCreation(coin);
      coins.push_back(&coin);
    }
    for (int frame = 0; frame < 240; ++frame) {
      pusher.MoveKinematic({0.0f, 0.2f, -2.0f + 0.8f * std::sin(0.05f * static_cast<float>(frame))});
      if (frame % 40 == 0) coins[static_cast<size_t>(frame / 40)]->AddForce({50.0f, 0.0f, 20.0f});
      engine.Step(1);
    }
    std::vector<float> state;
    for (Object* coin : coins) {
      const Vec3 p = coin->GetWorldPosition();
      const Quat q = coin->GetWorldRotation();
      state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return state;
  };
  const std::vector<float> first = run();
  const std::vector<float> second = run();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
}

}  // namespace
}  // namespace velmora
