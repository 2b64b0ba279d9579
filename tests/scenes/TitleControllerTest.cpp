/*
 * Steps a title scene frame by frame and checks its scale animation, its menu and the ways out of
 * it. The panel grows in, pulses while idle, and shrinks after a menu choice; a short delay then
 * leads to the scene change or the quit. The fixture wires the controller to character groups,
 * menu items, a coin text and a banner, and the tests read the outcome from the scale, the scene
 * name, the recorded banners and the quit request. Frame counts derive from 60 frames a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cabinet/CharGroup.h"
#include "platform/Store.h"
#include "scenes/AdMobBanner.h"
#include "scenes/TitleController.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

constexpr float kBase = 2.0f;   ///< x scale of each group's characters at creation
constexpr float kDepth = 0.3f;  ///< their z scale, which the animation must keep

// The characters get a z scale that differs from x and y, so an animation that scaled all three
// axes alike would show up in the tests.
Object& Group(Scene& ioScene, const std::string& inName) {
  Object& group = ioScene.CreateObject(inName);
  CharGroup& chars = group.AddComponent<CharGroup>();
  for (int i = 0; i < 2; ++i) {
    Object& character = ioScene.CreateObject(inName + "_char", &group);
    character.SetLocalScale({kBase, kBase, kDepth});
    chars.charGroup.push_back(&character);
  }
  return group;
}

class TitleControllerTest : public ::testing::Test {
 protected:
  // Also called by a test itself to start over with a fresh title scene, so it must work more than
  // once on the same engine.
  void SetUp() override {
    // The destinations are bare scenes: the tests look at the name of the current scene, not at
    // its contents.
    for (const char* name : {"GameScene", "DataScene", "SSUScene"})
      run.engine->RegisterScene(name, [](Scene& scene) { scene.CreateObject("Loaded"); });
    run.Load("TitleScene", [this](Scene& scene) {
      Object& banner = scene.CreateObject("AdMob");
      banner.AddComponent<AdMobBanner>();
      title = &scene.CreateObject("TitleController").AddComponent<TitleController>();
      title->adMob = &banner;
      title->title1 = &Group(scene, "title1");
      title->titleFrame1 = &Group(scene, "titleFrame1");
      title->title2 = &Group(scene, "title2");
      title->titleFrame2 = &Group(scene, "titleFrame2");
      for (int i = 0; i < 4; ++i) {
        Object& button = scene.CreateObject("button");
        button.SetUi({.kind = UiKind::Button});
        Object& caption = scene.CreateObject("caption");
        caption.SetUi({.kind = UiKind::Text});
        title->titleButton.push_back(&button);
        title->titleText.push_back(&caption);
      }
      Object& coins = scene.CreateObject("coinText");
      coins.SetUi({.kind = UiKind::Text});
      title->coinText = &coins;
    });
  }

  std::string SceneName() { return run.GetScene().GetName(); }
  // Buttons are hidden through their object and captions through their text flag, so both are
  // read. The first pair stands for all four.
  bool MenuShown() const {
    return title->titleButton.front()->IsActive() && title->titleText.front()->GetUi()->textEnabled;
  }
  test::TestEngine run;
  TitleController* title = nullptr;
};

TEST_F(TitleControllerTest, GrowsInWithinHalfASecondKeepingDepth) {
  // Half a second is 30 frames: after 29 the scale must still be short of 1, and the 30th must
  // reach it.
  run.Step(kFramesPerSecond / 2 - 1);
  EXPECT_LT(title->GetScale(), 1.0f);
  run.Step();
  EXPECT_FLOAT_EQ(title->GetScale(), 1.0f);
  for (Object* character : title->title1CharGroup) {
    EXPECT_FLOAT_EQ(character->GetLocalScale().x, kBase);
    EXPECT_FLOAT_EQ(character->GetLocalScale().y, kBase);
    EXPECT_FLOAT_EQ(character->GetLocalScale().z, kDepth);
  }
  run.Step();
  EXPECT_FLOAT_EQ(title->GetScale(), 1.0f) << "the scale stops at full size";
}

TEST_F(TitleControllerTest, PulsesEveryFiveSecondsBelowHalfSizeAndBack) {
  // Uses up the growing phase, which is why the first pulse is expected 300 - 30 = 270 frames from
  // here and the second 300 - 15 = 285 frames after the first has ended.
  run.Step(kFramesPerSecond / 2);
  for (int pulse = 0; pulse < 2; ++pulse) {
    SCOPED_TRACE(pulse);
    // The pulse timer reaches 10 five seconds after the start, and again five seconds after a pulse turned.
    float smallest = 1.0f;
    int framesBelowFull = 0;
    int framesToPulse = 0;
    for (int frame = 0; frame < 5 * kFramesPerSecond + kFramesPerSecond; ++frame) {
      run.Step();
      // Stops counting with the first frame below full size, so that frame is included.
      if (framesBelowFull == 0) ++framesToPulse;
      smallest = std::min(smallest, title->GetScale());
      if (title->GetScale() < 1.0f) ++framesBelowFull;
      // The first condition keeps the loop from ending before the pulse has begun, when the scale
      // is also 1. The state must be back at 0 too, so the next round starts from a finished
      // pulse.
      if (framesBelowFull > 0 && title->GetScale() == 1.0f && title->GetState() == 0) break;
    }
    // Counted from full size: the first pulse comes 5 s after the start, the next 5 s after the turn, which
    // lies about 0.25 s before full size is back.
    const int expected = pulse == 0 ? 5 * kFramesPerSecond - kFramesPerSecond / 2 : 5 * kFramesPerSecond - 15;
    EXPECT_NEAR(framesToPulse, expected, 3);
    EXPECT_LT(smallest, 0.5f);
    // The shrink turns round shortly after passing half size. About 15 frames down and 15 up make
    // the 30 frames expected below.
    EXPECT_GT(smallest, 0.4f);
    EXPECT_NEAR(framesBelowFull, kFramesPerSecond / 2, 3) << "about 0.25 s down and 0.25 s up";
    EXPECT_FLOAT_EQ(title->title2CharGroup.front()->GetLocalScale().x, kBase);
    EXPECT_TRUE(MenuShown()) << "a pulse leaves the menu alone";
  }
}

TEST_F(TitleControllerTest, MenuChoiceHidesTheMenuAfterHalfASecondAndLoadsItsScene0_8SecondsAfterThePress) {
  struct Case {
    const char* operation;
    const char* scene;
  };
  const Case cases[] = {
      {"GoToGameScene", "GameScene"}, {"GoToDataScene", "DataScene"}, {"GoToSSUScene", "SSUScene"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Each case needs its own title scene, because the previous one ended in another scene with
    // its banner gone.
    SetUp();
    run.Step(kFramesPerSecond / 2);
    ASSERT_EQ(run.banners.GetBanners().size(), 1u);
    run.engine->QueueAction(Bind(*title, c.operation));
    // 29 frames after the choice the menu is still there; two more take it past the 30-frame
    // shrink, which hides it and leaves the scale at 0.
    run.Step(kFramesPerSecond / 2 - 1);
    EXPECT_TRUE(MenuShown());
    run.Step(2);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(title->GetScale(), 0.0f);
    EXPECT_EQ(SceneName(), "TitleScene");
    // The 29 + 2 frames already stepped since the press. The loop adds the rest of the delay,
    // about 30 + 18 = 48 in total, and gives up at 120 if no scene change comes.
    int frames = kFramesPerSecond / 2 + 1;
    while (SceneName() == "TitleScene" && frames < 2 * kFramesPerSecond) {
      run.Step();
      ++frames;
    }
    EXPECT_EQ(SceneName(), c.scene);
    EXPECT_NEAR(frames, 48, 2) << "0.5 s to shrink and 0.3 s of delay";
    EXPECT_TRUE(run.banners.GetBanners().empty()) << "the banner goes before the scene changes";
  }
}

TEST_F(TitleControllerTest, QuitFromTheMenuWaitsForTheShrinkAndKeepsTheBanner) {
  run.Step(kFramesPerSecond / 2);
  run.engine->QueueAction(Bind(*title, "GoToQuitGame"));
  // 40 frames fall short of the 48 that shrink and delay take together, and the next 10 go beyond
  // them.
  run.Step(40);
  EXPECT_FALSE(run.app.IsQuitRequested()) << "shrink and delay are not over";
  run.Step(10);
  EXPECT_TRUE(run.app.IsQuitRequested());
  EXPECT_EQ(run.banners.GetBanners().size(), 1u);
}

TEST_F(TitleControllerTest, BackKeyQuitsAtOnceOnAndroidOnly) {
  run.Step(kFramesPerSecond / 2);
  run.app.SetPlatform(PlatformKind::Desktop);
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  EXPECT_FALSE(run.app.IsQuitRequested());

  run.app.SetPlatform(PlatformKind::Android);
  // Starts the shrink, so the scale would change in every following frame; an unchanged scale then
  // proves that the back key cuts the frame short before the animation.
  run.engine->QueueAction(Bind(*title, "GoToGameScene"));
  run.Step(3);
  const float scale = title->GetScale();
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  EXPECT_TRUE(run.app.IsQuitRequested()) << "also while leaving for another scene";
  EXPECT_EQ(title->GetScale(), scale) << "nothing else happens in that frame";
}

TEST_F(TitleControllerTest, CoinCountComesFromTheStoreWith123BeforeTheFirstGame) {
  run.Step();
  // With no CoinHolder stored yet the text shows 123. One step after the store changes the new
  // count is there, so the text is refreshed while the scene runs and not just at creation.
  EXPECT_EQ(title->coinText->GetUi()->text, "123");
  run.memoryStore.SetInt("CoinHolder", 4567);
  run.Step();
  EXPECT_EQ(title->coinText->GetUi()->text, "4567");
}

TEST_F(TitleControllerTest, PanelShrinkLeavesTheMenuShownAndSchedulesTheChosenScene) {
  run.Step(kFramesPerSecond / 2);
  title->GoToDataScene();
  // Calls the shrink step directly, 31 times without stepping the engine, so nothing but this
  // method can have changed the scale. The menu staying visible shows that hiding it is done
  // elsewhere.
  for (int step = 0; step < kFramesPerSecond / 2 + 1; ++step)
    title->TitlePanelOff();
  EXPECT_EQ(title->GetScale(), 0.0f);
  EXPECT_TRUE(MenuShown());
  // 60 * 3 / 10 = 18 frames of delay and one more for the scene change.
  run.Step(kFramesPerSecond * 3 / 10 + 1);
  EXPECT_EQ(SceneName(), "DataScene");
}

}  // namespace
}  // namespace velmora
