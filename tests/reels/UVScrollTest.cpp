#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/Math.h"
#include "reels/StopRules.h"
#include "reels/UVScroll.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

constexpr float kSymbol = 1.0f / 21.0f;

// The offset a reel rests at for stop position p: wrap((p - 5) / 21) plus half a symbol.
float RestOffset(int inPosition) {
  return Wrap01((inPosition - 5) * kSymbol) + 0.5f * kSymbol;
}

class UVScrollTest : public ::testing::Test {
 protected:
  void Build(float inSpeed, float inStartOffset = 0.0f) {
    run.Load("Reels", [&](Scene& scene) {
      Object& reel = scene.CreateObject("Reel");
      material = std::make_shared<Material>();
      material->textureOffset = {inStartOffset, 0.0f};
      reel.SetRenderable("reel_drum", material);
      reel.AddSoundSource().clip = std::make_shared<AudioClip>(AudioClip{"stop"});
      scroll = &reel.AddComponent<UVScroll>();
      scroll->scrollSpeedX = inSpeed;
    });
  }

  // Steps until the reel rests; returns the frames taken, or -1 after the limit.
  int StepUntilRest(int inLimit, float inFrameTime) {
    for (int frame = 1; frame <= inLimit; ++frame) {
      run.Step(1, inFrameTime);
      if (scroll->GetReelStopFlg() == 1) return frame;
    }
    return -1;
  }

  test::TestEngine run;
  MaterialRef material;
  UVScroll* scroll = nullptr;
};

// At about one turn a second one frame moves 1.7 hundredths at 60 fps and 3.3 at 30: less than half the
// 7-hundredth stop window, so a stopping reel can never jump over it and rests within one turn.
TEST_F(UVScrollTest, ReelSpinningOneTurnASecondRestsOnEveryTargetWithinOneTurn) {
  for (float frameTime : {kFrameTime, 1.0f / 30.0f}) {
    for (int position = 1; position <= kStripLength; ++position) {
      SCOPED_TRACE(testing::Message() << "fps " << 1.0f / frameTime << ", position " << position);
      Build(-1.0f, 0.3f);
      scroll->RotationFlgOn();
      run.Step(40, frameTime);
      run.audio.Clear();
      scroll->SetReelPos(kSymbol * position);
      const int frames = StepUntilRest(static_cast<int>(1.1f / frameTime), frameTime);
      ASSERT_GT(frames, 0) << "the reel missed its stop window";
      EXPECT_FLOAT_EQ(scroll->GetReelPosition(), RestOffset(position));
      EXPECT_EQ(material->textureOffset.y, 0.0f);
      run.Step(5, frameTime);
      EXPECT_FLOAT_EQ(scroll->GetReelPosition(), RestOffset(position)) << "a resting reel stays put";
      EXPECT_EQ(run.audio.CountPlays("stop"), 1) << "the stop sound plays once, at the snap";
    }
  }
}

TEST_F(UVScrollTest, FrameMovementOfAFastReelCanJumpTheWindow) {
  // 0.3 turns a second at 30 fps is 1 hundredth a frame; 3 turns a second is 10 hundredths, more than the
  // window: the reel then needs more than one turn to stop on a target it keeps jumping over.
  Build(-3.0f, 0.5f);
  scroll->RotationFlgOn();
  run.Step(40, 1.0f / 30.0f);
  scroll->SetReelPos(kSymbol * 12);
  int missedTurns = 0;
  float last = scroll->GetReelPosition();
  for (int frame = 0; frame < 300 && scroll->GetReelStopFlg() == 0; ++frame) {
    run.Step(1, 1.0f / 30.0f);
    if (scroll->GetReelPosition() > last) ++missedTurns;
    last = scroll->GetReelPosition();
  }
  EXPECT_GE(missedTurns, 1) << "a 10-hundredth step should sail past the window at least once";
}

TEST_F(UVScrollTest, NegativeSpeedRampsOverTwentyFramesPositiveIsFullAtOnce) {
  struct Case {
    float speed;
    float firstFrameMove;
    const char* reason;
  } cases[] = {
      {-1.0f, -1.0f / 20.0f / 60.0f, "the first frame moves at a twentieth of the speed"},
      {0.5f, 0.5f / 60.0f, "a positive speed is full in the first frame"},
  };
  for (const Case& c : cases) {
    Build(c.speed, 0.5f);
    scroll->RotationFlgOn();
    run.Step();
    EXPECT_NEAR(scroll->GetReelPosition() - 0.5f, c.firstFrameMove, 1e-6f) << c.reason;
  }
  Build(-1.0f, 0.5f);
  scroll->RotationFlgOn();
  run.Step(25);
  const float before = scroll->GetReelPosition();
  run.Step();
  EXPECT_NEAR(scroll->GetReelPosition() - before, -kFrameTime, 1e-5f) << "full speed after the ramp";
}

TEST_F(UVScrollTest, StartingRestoresTheOffsetOfTheLastCaptureNotAPlacedOne) {
  Build(-1.0f, 0.25f);
  scroll->InitialPos(0.6f);
  EXPECT_FLOAT_EQ(scroll->GetReelPosition(), 0.6f);
  scroll->RotationFlgOn();
  EXPECT_FLOAT_EQ(scroll->GetReelPosition(), 0.25f) << "the offset captured at creation";
}

TEST_F(UVScrollTest, ReelAtRestIgnoresANewTargetAndAStoppingReelInsideTheWindowSnapsBack) {
  Build(-1.0f, 0.5f);
  scroll->SetReelPos(kSymbol * 3);
  run.Step(30);
  EXPECT_FLOAT_EQ(scroll->GetReelPosition(), 0.5f) << "at rest the offset never changes";

  // Target offset of position 15 is 10.5/21 = 0.5: a reel just past it is already in the window.
  scroll->RotationFlgOn();
  material->textureOffset.x = 0.49f;
  scroll->SetReelPos(kSymbol * 15);
  run.Step();
  EXPECT_EQ(scroll->GetReelStopFlg(), 1);
  EXPECT_FLOAT_EQ(scroll->GetReelPosition(), RestOffset(15)) << "moved back onto the target";
}

TEST_F(UVScrollTest, TheWindowDoesNotWrapAroundTheStripEnd) {
  // Position 5 rests at 0.5/21 (2 hundredths): just below 1.0 is 99 hundredths away, not 3.
  Build(-1.0f, 0.99f);
  scroll->RotationFlgOn();
  run.Step(20);
  material->textureOffset.x = 0.99f;
  scroll->SetReelPos(kSymbol * 5);
  run.Step();
  EXPECT_EQ(scroll->GetReelStopFlg(), 0);
  EXPECT_GT(StepUntilRest(120, kFrameTime), 50) << "it travels down to 0.06 before it can stop";
  EXPECT_FLOAT_EQ(scroll->GetReelPosition(), RestOffset(5));
}

TEST_F(UVScrollTest, FreeStopTargetsTheSymbolBoundaryBelowTheOffset) {
  struct Case {
    float offset;
    float rest;
    const char* reason;
  } cases[] = {
      {0.5f, 10 * kSymbol + 0.5f * kSymbol, "0.5 lies between 10/21 and 11/21"},
      {0.0f, 20 * kSymbol + 0.5f * kSymbol, "from 0 the boundary below is 20/21"},
  };
  for (const Case& c : cases) {
    Build(-0.3f, c.offset);
    scroll->RotationFlgOn();
    run.Step(20);
    material->textureOffset.x = c.offset;
    scroll->RotationFlgOff();
    ASSERT_GT(StepUntilRest(240, kFrameTime), 0) << c.reason;
    EXPECT_NEAR(scroll->GetReelPosition(), c.rest, 1e-5f) << c.reason;
  }
}

}  // namespace
}  // namespace velmora
