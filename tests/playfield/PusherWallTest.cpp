/*
 * Checks the two moving parts of the field by stepping frames and reading world positions. The
 * pusher's place is a sine of running time, so the tests choose times and work out the offset. The
 * wall instead moves a fixed distance per frame between 0 and -4, so its tests count frames. Both
 * rely on the recording physics putting a kinematic body at its target at once, which lets a
 * position be read straight after a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "playfield/MovingWall.h"
#include "playfield/PlayfieldRig.h"
#include "playfield/Pusher.h"

namespace velmora {
namespace {

using test::PlayfieldRig;

constexpr float kPi = std::numbers::pi_v<float>;

// The shape keeps its defaults, since the recording physics ignores bodies and only the kinematic
// type matters here.
BodyDef Kinematic() {
  BodyDef body;
  body.type = BodyType::Kinematic;
  return body;
}

// A pusher table at (0.5, 0.2, 1); optionally under a parent that is moved and turned.
struct PusherScene {
  // outParent is both switch and result: null leaves the table at the scene's root, otherwise the
  // cabinet is created and handed back through it. The builder captures these parameters by
  // reference, so it must not run again after construction.
  explicit PusherScene(float inAmplitude, float inSpeed, Object** outParent = nullptr)
      : rig([&](Scene& ioScene, Object&) {
          Object* parent = nullptr;
          if (outParent != nullptr) {
            parent = &ioScene.CreateObject("Cabinet");
            parent->SetLocalPosition({0.0f, 1.0f, 5.0f});
            parent->SetLocalRotation(glm::angleAxis(kPi / 2, Vec3(0.0f, 1.0f, 0.0f)));
            *outParent = parent;
          }
          table = &ioScene.CreateObject("Pusher", parent);
          table->SetLocalPosition({0.5f, 0.2f, 1.0f});
          table->SetBody(Kinematic());
          Pusher& pusher = table->AddComponent<Pusher>();
          pusher.amplitude = inAmplitude;
          pusher.speed = inSpeed;
        }) {}

  /// Runs frames that end at inTime, then the frame that starts there: the table is where it was sent for
  /// that time.
  void RunTo(float inTime, int inFrames) {
    // inFrames divides the time and must be at least 1. For 2 s in 120 frames each lasts 1/60 s; a
    // time of 0 gives a frame of no length.
    rig.Step(inFrames, inTime / static_cast<float>(inFrames));
    rig.Step(1, 1e-4f);
  }

  // Declared before rig because the builder sets it during rig's construction.
  Object* table = nullptr;
  PlayfieldRig rig;
};

TEST(PusherTest, StrokeIsASineOfTheRunningTime) {
  constexpr float a = 0.8f;
  constexpr float s = 1.4f;
  struct Case {
    float time;
    float offset;
    const char* reason;
  };
  // With speed 1.4 a full period is 2 pi / 1.4, about 4.49 s, so the quarter comes at about 1.12 s
  // and the half at 2.24 s. The last case adds a quarter to a whole period.
  const Case cases[] = {
      {0.0f, 0.0f, "starts at its rest place"},
      {kPi / (2 * s), a, "a quarter period out: the full amplitude toward +z"},
      {kPi / s, 0.0f, "half a period: back through the rest place"},
      {3 * kPi / (2 * s), -a, "three quarters: the full amplitude toward -z"},
      {2 * kPi / s + kPi / (2 * s), a, "the stroke repeats every 2 pi / speed"},
  };
  for (const Case& c : cases) {
    // A new scene for each case starts the clock at 0 again.
    PusherScene scene(a, s);
    scene.RunTo(c.time, 1);
    const Vec3 at = scene.table->GetWorldPosition();
    // The table rests at z 1, so what is left after subtracting it is the stroke; x and y must
    // stay where they were set.
    EXPECT_NEAR(at.z - 1.0f, c.offset, 1e-3f) << c.reason;
    EXPECT_FLOAT_EQ(at.x, 0.5f) << c.reason;
    EXPECT_FLOAT_EQ(at.y, 0.2f) << c.reason;
  }
}

TEST(PusherTest, PlaceDependsOnTimeAloneNotOnTheFrameRate) {
  const float time = 2.0f;
  PusherScene oneFrame(0.8f, 1.4f);
  oneFrame.RunTo(time, 1);
  PusherScene manyFrames(0.8f, 1.4f);
  manyFrames.RunTo(time, 120);
  EXPECT_NEAR(oneFrame.table->GetWorldPosition().z, manyFrames.table->GetWorldPosition().z, 1e-4f);
  // Two scenes could agree and both be wrong, so one is also held against the formula: 0.8 *
  // sin(2.8) is about 0.268.
  EXPECT_NEAR(oneFrame.table->GetWorldPosition().z - 1.0f, 0.8f * std::sin(time * 1.4f), 1e-3f);
}

TEST(PusherTest, UnderAMovedParentTheStrokeRunsAlongTheParentsZ) {
  Object* parent = nullptr;
  PusherScene scene(0.8f, 1.4f, &parent);
  // At the peak the table's local place is (0.5, 0.2, 1.8). The quarter turn maps (x, y, z) to (z,
  // y, -x), so it stands at (1.8, 0.2, -0.5) from the cabinet.
  scene.RunTo(kPi / (2 * 1.4f), 1);
  // The parent is turned a quarter about y: its +z is the world's +x.
  const Vec3 expected = parent->GetWorldPosition() + Vec3(1.0f + 0.8f, 0.2f, -0.5f);
  const Vec3 at = scene.table->GetWorldPosition();
  EXPECT_NEAR(at.x, expected.x, 1e-3f);
  EXPECT_NEAR(at.y, expected.y, 1e-3f);
  EXPECT_NEAR(at.z, expected.z, 1e-3f);
}

// Two wall bodies at different places, moved together.
class MovingWallTest : public ::testing::Test {
 protected:
  MovingWallTest()
      : rig([this](Scene& ioScene, Object& ioController) {
          for (int i = 0; i < 2; ++i) {
            Object& body = ioScene.CreateObject("Wall" + std::to_string(i));
            body.SetLocalPosition(kStarts[i]);
            body.SetBody(Kinematic());
            walls[i] = &body;
          }
          // The component sits on the controller and moves other objects, so it has to be given
          // the wall list.
          wall = &ioController.AddComponent<MovingWall>();
          wall->movingWall = {walls[0], walls[1]};
          wall->speed = 0.5f;
        }) {}

  /// The walls' common offset along z; fails when they have drifted apart or left their lines.
  float Offset() {
    // The first wall sets the reference and both are compared with it, so walls out of step fail
    // here in whichever test calls this.
    const float offset = walls[0]->GetWorldPosition().z - kStarts[0].z;
    for (int i = 0; i < 2; ++i) {
      const Vec3 at = walls[i]->GetWorldPosition();
      // EXPECT rather than ASSERT, because a fatal check cannot be used in a function that returns
      // a value.
      EXPECT_FLOAT_EQ(at.x, kStarts[i].x);
      EXPECT_FLOAT_EQ(at.y, kStarts[i].y);
      EXPECT_FLOAT_EQ(at.z - kStarts[i].z, offset);
    }
    return offset;
  }

  static constexpr Vec3 kStarts[2] = {{-3.3f, 1.0f, 0.4f}, {3.3f, 1.0f, 0.4f}};
  // These pointers are set by the builder, so they too must come before rig.
  Object* walls[2] = {};
  MovingWall* wall = nullptr;
  PlayfieldRig rig;
};

TEST_F(MovingWallTest, GoesOutFourUnitsInFourOverSpeedFramesAndComesBackAsFast) {
  rig.Step(3);
  EXPECT_FLOAT_EQ(Offset(), 0.0f) << "rests at 0 while the flag is off";
  wall->SetMoveWallFlg(true);
  // At 0.5 units a frame the travel of 4 takes 8 frames: -0.5 after the first, -4 after the
  // eighth.
  for (int frame = 1; frame <= 8; ++frame) {
    rig.Step();
    EXPECT_FLOAT_EQ(Offset(), -0.5f * static_cast<float>(frame)) << "frame " << frame;
  }
  rig.Step(5);
  EXPECT_FLOAT_EQ(Offset(), -4.0f) << "holds at -4 while the flag stays on";
  wall->SetMoveWallFlg(false);
  for (int frame = 1; frame <= 8; ++frame) {
    rig.Step();
    EXPECT_FLOAT_EQ(Offset(), -4.0f + 0.5f * static_cast<float>(frame)) << "frame " << frame;
  }
  rig.Step(5);
  EXPECT_FLOAT_EQ(Offset(), 0.0f) << "never passes its rest place";
}

TEST_F(MovingWallTest, TurnsBackInTheVeryNextFrameWhenTheFlagChangesInMidTravel) {
  wall->SetMoveWallFlg(true);
  // Four frames at 0.5 reach -2, the middle of the travel, so neither end can hide a late turn.
  rig.Step(4);
  ASSERT_FLOAT_EQ(Offset(), -2.0f);
  wall->SetMoveWallFlg(false);
  rig.Step();
  EXPECT_FLOAT_EQ(Offset(), -1.5f);
  wall->SetMoveWallFlg(true);
  rig.Step();
  EXPECT_FLOAT_EQ(Offset(), -2.0f);
}

TEST_F(MovingWallTest, AStepThatDoesNotDivideTheTravelStopsExactlyAtTheEnds) {
  wall->speed = 1.5f;
  wall->SetMoveWallFlg(true);
  // The way out runs -1.5, -3, then -4.5 cut to -4. The way back runs -2.5, -1, then +0.5 cut to
  // 0.
  rig.Step(2);
  EXPECT_FLOAT_EQ(Offset(), -3.0f);
  rig.Step();
  EXPECT_FLOAT_EQ(Offset(), -4.0f) << "clamped, not -4.5";
  wall->SetMoveWallFlg(false);
  rig.Step(3);
  EXPECT_FLOAT_EQ(Offset(), 0.0f) << "clamped, not +0.5";
}

}  // namespace
}  // namespace velmora
