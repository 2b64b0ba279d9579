/*
 * Checks the two ways back to the title scene: from the game with a fade, and from the data scene
 * at once. Each fixture registers a title scene first, then loads the scene under test and steps
 * it frame by frame. In the game scene the title's builder notes how often it ran and which coin
 * total was stored at that moment, which proves that saving came before loading.
 */
#include <gtest/gtest.h>

#include <string>

#include "bank/CoinHolder.h"
#include "panels/BackTitle.h"
#include "panels/SceneTransition.h"
#include "platform/Store.h"
#include "scenes/AdMobBanner.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

constexpr float kFrame = kFrameTime;

class SceneTransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered ahead of the game scene so that it is known when the fade asks for it. The -1
    // stands for a missing key, so a bank that was never saved cannot pass for a stored total.
    run.engine->RegisterScene("TitleScene", [this](Scene& scene) {
      scene.CreateObject("Title");
      ++titleLoads;
      coinsWhenTitleLoaded = run.memoryStore.GetInt("CoinHolder", -1);
    });
    run.Load("GameScene", [this](Scene& scene) {
      Object& banner = scene.CreateObject("AdMob");
      banner.AddComponent<AdMobBanner>();
      Object& controller = scene.CreateObject("GameController");
      bank = &controller.AddComponent<CoinHolder>();
      fade = &controller.AddComponent<SceneTransition>();
      fade->adMob = &banner;
      Object& panel = scene.CreateObject("FadePanel");
      panel.SetUi({.kind = UiKind::Image});
      // Starts hidden, so the test for a black start also proves that the transition turns the
      // panel on by itself.
      panel.SetActive(false);
      fade->panel = &panel;
    });
  }

  bool InGame() { return run.GetScene().GetName() == "GameScene"; }
  /// Steps until the game scene is left; returns the frames stepped, or -1 within the budget.
  int StepUntilTitle(int inBudget) {
    // Counting starts at 1 so that the result equals the number of steps taken, including the one
    // that changed the scene.
    for (int frame = 1; frame <= inBudget; ++frame) {
      run.Step();
      if (!InGame()) return frame;
    }
    return -1;
  }

  test::TestEngine run;
  CoinHolder* bank = nullptr;
  SceneTransition* fade = nullptr;
  int titleLoads = 0;
  int coinsWhenTitleLoaded = -1;
};

// A full fade takes 30 frames, so opacity drops by 1/30 each: 15 frames leave 0.5.
TEST_F(SceneTransitionTest, StartsBlackAndIsClearAfterHalfASecond) {
  EXPECT_TRUE(fade->panel->IsActiveSelf());
  EXPECT_FLOAT_EQ(fade->panel->GetUi()->color.a, 1.0f);
  run.Step(15);
  EXPECT_NEAR(fade->panel->GetUi()->color.a, 0.5f, 1e-4f);
  EXPECT_TRUE(fade->panel->IsActiveSelf());
  // This makes 31 frames in all, one more than the fade needs, so a small rounding remainder in
  // the float sum cannot leave the panel visible.
  run.Step(16);
  EXPECT_EQ(fade->GetColor(), 0.0f);
  EXPECT_FALSE(fade->panel->IsActiveSelf());
  EXPECT_EQ(fade->panel->GetUi()->color, Color(0.0f, 0.0f, 0.0f, 0.0f));
  // Twice the length of a fade, to show that finishing the fade in does not lead on to the title.
  run.Step(60);
  EXPECT_TRUE(InGame());
}

TEST_F(SceneTransitionTest, ExitDuringTheFadeInFadesBackFromWhereItIs) {
  run.Step(12);  // opacity 0.6
  EXPECT_NEAR(fade->GetColor(), 0.6f, 1e-4f);
  run.engine->QueueAction(Bind(*fade, "EndScene"));
  const int frames = StepUntilTitle(60);
  // From 0.6 to black is 0.4, or 12 frames, which is 0.2 seconds. Starting again from clear would
  // take 0.5 seconds and fall outside the tolerance of two and a half frames. A result of -1 fails
  // as well.
  EXPECT_NEAR(frames * kFrame, 0.2f, 2.5f * kFrame);
  EXPECT_EQ(titleLoads, 1);
}

TEST_F(SceneTransitionTest, LeavingSavesTheBankAndDestroysTheBannerBeforeTheTitleLoads) {
  // Lets the fade in finish, so that the fade out below starts from clear and takes its full
  // length.
  run.Step(40);
  bank->AddCoin(777);
  // Read now because bank points into the scene that is about to be left.
  const int coins = bank->GetCoinAmount();
  fade->EndScene();
  EXPECT_TRUE(fade->panel->IsActiveSelf());
  const int frames = StepUntilTitle(60);
  EXPECT_NEAR(frames * kFrame, 0.5f, 2.5f * kFrame) << "from clear to black in half a second";
  EXPECT_EQ(coinsWhenTitleLoaded, coins);
  EXPECT_TRUE(run.banners.GetBanners().empty());
}

TEST_F(SceneTransitionTest, DoubleBackKeyFadesOutOnceAndLoadsTheTitleOnce) {
  run.Step(40);
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  EXPECT_EQ(fade->GetState(), 0);
  EXPECT_EQ(fade->GetColor(), 0.0f) << "the frame with the key press does no fade step";
  run.Step();
  const float afterOneStep = fade->GetColor();
  EXPECT_GT(afterOneStep, 0.0f);
  // The key flag is set again for a second press; the step in between faded normally, so the first
  // press no longer counted there.
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  EXPECT_EQ(fade->GetColor(), afterOneStep) << "the second press does no fade step either";
  EXPECT_GT(StepUntilTitle(60), 0);
  EXPECT_EQ(titleLoads, 1);
}

TEST_F(SceneTransitionTest, BackKeyDoesNothingOffAndroid) {
  run.app.SetPlatform(PlatformKind::Desktop);
  run.Step(40);
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  // A press that starts the exit puts the state at 0, as the test above shows, so 1 means that the
  // key was ignored.
  EXPECT_EQ(fade->GetState(), 1);
  // Longer than a whole fade out, so an exit that had begun unnoticed would have reached the title
  // by now.
  run.Step(60);
  EXPECT_TRUE(InGame());
}

// This scene has neither a bank nor a fade, so leaving it involves only the banner and the change
// of scene.
class BackTitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run.engine->RegisterScene("TitleScene", [](Scene& scene) { scene.CreateObject("Title"); });
    run.Load("DataScene", [this](Scene& scene) {
      Object& banner = scene.CreateObject("AdMob");
      banner.AddComponent<AdMobBanner>();
      back = &scene.CreateObject("BackTitle").AddComponent<BackTitle>();
      back->adMob = &banner;
    });
  }
  test::TestEngine run;
  BackTitle* back = nullptr;
};

TEST_F(BackTitleTest, BackKeyReturnsAtOnceWithoutSaving) {
  run.Step(3);
  // Taken just before the key press, so flushes during the first steps do not count.
  const int flushes = run.memoryStore.GetFlushCount();
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  EXPECT_EQ(run.GetScene().GetName(), "TitleScene");
  EXPECT_TRUE(run.banners.GetBanners().empty());
  EXPECT_EQ(run.memoryStore.GetFlushCount(), flushes);
}

TEST_F(BackTitleTest, BackKeyDoesNothingOffAndroidButTheButtonStillWorks) {
  run.app.SetPlatform(PlatformKind::Desktop);
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  EXPECT_EQ(run.GetScene().GetName(), "DataScene");
  // The button's path does not look at the platform: the same desktop setting that ignored the key
  // lets this call through within one step.
  run.engine->QueueAction(Bind(*back, "LoadTitleScene"));
  run.Step();
  EXPECT_EQ(run.GetScene().GetName(), "TitleScene");
}

}  // namespace
}  // namespace velmora
