/*
 * Puts taps and touches into the engine's input, runs a frame and checks the coins that the
 * shooter drops: where they start, how they are pushed, what they cost and what is heard. The
 * pointer's share of the screen width picks a place on a strip centred on the shooter, so x 0 is
 * the left end and the full width the right end. The last two tests set only the pointer and call
 * the shot directly, without a frame or a press.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "playfield/PlayfieldRig.h"
#include "playfield/Shooter.h"

namespace velmora {
namespace {

using test::PlayfieldRig;

constexpr Vec3 kShooterAt{1.0f, 3.0f, 2.0f};
constexpr float kBaseWidth = 6.0f;
constexpr float kShotSpeed = 30.0f;
constexpr float kShotTorque = 5.0f;
// Must equal the width that the rig's input starts with, as no test sets it to this value.
constexpr float kScreenWidth = 540.0f;

// A shooter facing the player (-z) above the field, and one button along the bottom of the screen.
class ShooterTest : public ::testing::Test {
 protected:
  ShooterTest()
      : rig([this](Scene& ioScene, Object& ioController) {
          Object& drop = ioScene.CreateObject("Shooter");
          drop.SetLocalPosition(kShooterAt);
          // A half turn about y points forward at -z. It also turns the shooter's own +x to the
          // world's -x, yet the strip still runs left to right along the world's +x.
          drop.SetLocalRotation(glm::angleAxis(std::numbers::pi_v<float>, Vec3(0.0f, 1.0f, 0.0f)));
          drop.AddSoundSource().clip = test::Clip("coin_drop");
          shooter = &drop.AddComponent<Shooter>();
          // The template takes its name from the tag, so Count and Named find the coins as "Coin".
          shooter->coinTemplate = test::PieceTemplate("Coin");
          shooter->shotSpeed = kShotSpeed;
          shooter->shotTorque = kShotTorque;
          shooter->baseWidth = kBaseWidth;
          shooter->coinHolder = &ioController;

          UiElement button;
          button.kind = UiKind::Button;
          // Starts at y 860 and is 100 high, so touches at y 900 land on it while those at 300 and
          // 400 are on the field.
          button.rect = {0.0f, 860.0f, 540.0f, 100.0f};
          ioScene.CreateObject("Button").SetUi(button);
        }) {}

  // Returns the engine's live input, so a change made here is what the next frame or a direct shot
  // reads.
  InputState& Input() { return rig.run.engine->GetInput(); }

  Shooter* shooter = nullptr;  // set while the rig builds, so declared before it
  PlayfieldRig rig;
};

TEST_F(ShooterTest, CoinDropsAboveTheTouchedPlaceAcrossTheStrip) {
  struct Case {
    float screenX;
    float offset;
    const char* reason;
  };
  // The offset is (x / 540 - 0.5) * 6: x 135 gives -1.5, and 540 gives +3.
  const Case cases[] = {
      {0.0f, -kBaseWidth / 2, "the left screen edge is the strip's left end"},
      {kScreenWidth / 4, -kBaseWidth / 4, "a quarter across"},
      {kScreenWidth / 2, 0.0f, "the centre drops straight below the shooter"},
      {kScreenWidth, kBaseWidth / 2, "the right screen edge is the strip's right end"},
  };
  for (const Case& c : cases) {
    // Leaves only this case's push in the log.
    rig.physics->pushes.clear();
    Input().Tap({c.screenX, 400.0f});
    rig.Step();
    const std::vector<Object*> coins = rig.Named("Coin");
    ASSERT_FALSE(coins.empty()) << c.reason;
    // Coins from earlier cases stay in the scene, so the newest is taken from the end; this counts
    // on objects being visited in creation order.
    const Object& coin = *coins.back();
    const Vec3 position = coin.GetWorldPosition();
    EXPECT_NEAR(position.x, kShooterAt.x + c.offset, 1e-4f) << c.reason;
    EXPECT_FLOAT_EQ(position.y, kShooterAt.y) << c.reason;
    EXPECT_FLOAT_EQ(position.z, kShooterAt.z) << c.reason;
    // The coin does not inherit the shooter's half turn; only the direction of the push does.
    EXPECT_EQ(coin.GetWorldRotation(), kIdentityRotation) << c.reason;
    const test::PushRecorder::Push* push = rig.physics->Of(coin);
    ASSERT_NE(push, nullptr) << c.reason;
    EXPECT_NEAR(push->force.x, 0.0f, 1e-4f);
    EXPECT_NEAR(push->force.z, -kShotSpeed, 1e-4f) << "along the shooter's forward axis, toward the player";
    EXPECT_EQ(push->torque, Vec3(0.0f, kShotTorque, 0.0f));
  }
  EXPECT_EQ(rig.Count("Coin"), 4);
}

TEST_F(ShooterTest, EachShotSpendsOneCoinAndRestartsTheDropSound) {
  // Exactly one coin in the bank shows that the last one can still be shot and leaves 0 behind.
  rig.SetCoins(1);
  Input().Tap({100.0f, 400.0f});
  rig.Step();
  EXPECT_EQ(rig.Count("Coin"), 1);
  EXPECT_EQ(rig.bank->GetCoinAmount(), 0);
  ASSERT_EQ(rig.run.audio.CountPlays("coin_drop"), 1);
  EXPECT_FALSE(rig.run.audio.GetPlays().back().oneShot)
      << "played from the start, cutting a drop still sounding";
  EXPECT_EQ(rig.run.audio.GetPlays().back().source, "Shooter");
}

TEST_F(ShooterTest, AnEmptyBankDropsNothingAndStaysSilent) {
  rig.SetCoins(0);
  Input().Tap({100.0f, 400.0f});
  rig.Step();
  EXPECT_EQ(rig.Count("Coin"), 0);
  EXPECT_EQ(rig.bank->GetCoinAmount(), 0);
  EXPECT_EQ(rig.run.audio.CountPlays("coin_drop"), 0);
}

TEST_F(ShooterTest, EveryTouchOffTheControlsInAPressFrameShoots) {
  struct Case {
    bool pointerDown;
    std::vector<Touch> touches;
    int coins;
    const char* reason;
  };
  // The cases separate three conditions: a press in this frame, at least one touch, and a touch
  // that is off the button. Each touch is judged by itself, so two fingers can give two, one or no
  // coins.
  const Case cases[] = {
      {true, {{0, {100.0f, 400.0f}}}, 1, "one touch on the field"},
      {true, {{0, {270.0f, 900.0f}}}, 0, "a touch on the button"},
      {true, {{0, {100.0f, 400.0f}}, {1, {400.0f, 300.0f}}}, 2, "two fingers on the field"},
      {true, {{0, {100.0f, 400.0f}}, {1, {400.0f, 900.0f}}}, 1, "one finger on the field, one on the button"},
      {true, {}, 0, "a mouse press has no touches"},
      {false, {{0, {100.0f, 400.0f}}}, 0, "a finger held from an earlier frame"},
  };
  for (const Case& c : cases) {
    const int before = rig.Count("Coin");
    const int bankBefore = rig.bank->GetCoinAmount();
    // Sets the fields one by one instead of using Tap, because some cases need a press without
    // touches or touches without a press.
    Input().pointerDown = c.pointerDown;
    // The mouse case points at a free spot on the field, so only the empty touch list can be what
    // prevents the shot.
    Input().pointerPosition = c.touches.empty() ? Vec2(100.0f, 400.0f) : c.touches.front().position;
    Input().touches = c.touches;
    Input().releaseTouchesAfterFrame = true;
    rig.Step();
    EXPECT_EQ(rig.Count("Coin") - before, c.coins) << c.reason;
    EXPECT_EQ(bankBefore - rig.bank->GetCoinAmount(), c.coins) << c.reason;
  }
}

TEST_F(ShooterTest, CoinsOfOneFrameAllStartAtThePrimaryPointer) {
  Input().pointerDown = true;
  Input().pointerPosition = {0.0f, 400.0f};
  Input().touches = {{0, {0.0f, 400.0f}}, {1, {540.0f, 400.0f}}};
  Input().releaseTouchesAfterFrame = true;
  rig.Step();
  const std::vector<Object*> coins = rig.Named("Coin");
  ASSERT_EQ(coins.size(), 2u);
  // Both coins belong at x 1 - 3 = -2. Were the second finger's own place used, its coin would be
  // at x 4.
  for (const Object* coin : coins)
    EXPECT_NEAR(coin->GetWorldPosition().x, kShooterAt.x - kBaseWidth / 2, 1e-4f);
}

TEST_F(ShooterTest, AScreenWithoutWidthDropsBelowTheShooterInsteadOfAtInfinity) {
  // Dividing the pointer's x of 100 by this width would give infinity; the coin is expected at the
  // shooter's exact place instead.
  Input().screenWidth = 0;
  Input().pointerPosition = {100.0f, 400.0f};
  shooter->Shot();
  ASSERT_EQ(rig.Count("Coin"), 1);
  EXPECT_EQ(rig.Named("Coin").front()->GetWorldPosition(), kShooterAt);
}

TEST_F(ShooterTest, ShotByNameDropsAtTheCurrentPointer) {
  // The middle of the screen gives offset 0. No press or touch is set, since a shot called by name
  // looks only at the pointer.
  Input().pointerPosition = {kScreenWidth / 2, 10.0f};
  ASSERT_TRUE(shooter->CallOperation("Shot"));
  ASSERT_EQ(rig.Count("Coin"), 1);
  EXPECT_NEAR(rig.Named("Coin").front()->GetWorldPosition().x, kShooterAt.x, 1e-4f);
}

}  // namespace
}  // namespace velmora
