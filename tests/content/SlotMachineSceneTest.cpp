/*
 * Runs the built game scene headless through the test engine and checks that the slot machine is
 * wired up and plays whole games to the right result. The fixture loads the scene once per test
 * and keeps pointers to the controller's lottery and reel parts and to the three strips. The first
 * tests inspect the scene as loaded; the later ones add a reservation, which starts a game at
 * once, and step frames until the production flag drops. Only then are the stopped window, strip
 * offsets, bonus counts and stored totals compared with the role read at the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "bank/DataDisplay.h"
#include "bank/DataManagement.h"
#include "cabinet/DisplayController.h"
#include "cabinet/LEDControll.h"
#include "cabinet/ScreenController.h"
#include "content/SceneBuilders.h"
#include "lottery/GameController.h"
#include "platform/Math.h"
#include "playfield/MovingWall.h"
#include "playfield/Payout.h"
#include "reels/ReelController.h"
#include "reels/StopRules.h"
#include "reels/UVScroll.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// Texture offset at which a strip rests for a position on its 21 steps. Position 2 gives -3/21,
// which wraps to 18/21, and the half step makes it 18.5/21, about 0.881. The half step is added
// after wrapping, so it is not itself wrapped.
float RestOffset(int inPosition) {
  return Wrap01((inPosition - 5) / 21.0f) + 0.5f / 21.0f;
}

// The game scene as the program builds it, with the slot machine found on its controller.
class SlotMachineSceneTest : public ::testing::Test {
 protected:
  // A failed assertion here also keeps the test body from running, so the tests use these pointers
  // without checking them again.
  void SetUp() override {
    run.Load("GameScene", BuildGameScene);
    controller = run.GetScene().Find("GameController");
    ASSERT_NE(controller, nullptr);
    lottery = controller->GetComponent<GameController>();
    reels = controller->GetComponent<ReelController>();
    ASSERT_TRUE(lottery != nullptr && reels != nullptr);
    for (int i = 0; i < 3; ++i) {
      Object* reel = run.GetScene().Find("Reel" + std::to_string(i + 1));
      ASSERT_NE(reel, nullptr);
      scrolls[i] = reel->GetComponent<UVScroll>();
      ASSERT_NE(scrolls[i], nullptr);
    }
  }

  // Destroyed objects are left out because the scene can still visit them.
  int CountNamed(const std::string& inName) {
    int count = 0;
    run.GetScene().ForEachObject(
        [&](Object& object) { count += object.GetName() == inName && !object.IsDestroyed(); });
    return count;
  }

  // Steps until the game started last has ended; false after the limit.
  bool PlayOut(float inFrameTime, int inLimit) {
    // The flag is tested before each step, so a game already over costs no frame, and it is read
    // again below so that one ending on the very last step still counts.
    for (int i = 0; i < inLimit && reels->GetProductionFlg(); ++i)
      run.Step(1, inFrameTime);
    return !reels->GetProductionFlg();
  }

  test::TestEngine run;
  // These pointers are borrowed from the scene that the engine above holds; loading another scene
  // would leave them stale.
  Object* controller = nullptr;
  GameController* lottery = nullptr;
  ReelController* reels = nullptr;
  UVScroll* scrolls[3] = {};
};

TEST_F(SlotMachineSceneTest, ControllerCarriesTheSlotMachineAndEveryPartItCalls) {
  EXPECT_EQ(reels->gameControllObj, controller);
  EXPECT_EQ(lottery->LEDControll, controller);
  EXPECT_EQ(lottery->gameController, controller);
  EXPECT_NE(controller->GetComponent<LEDControll>(), nullptr);
  EXPECT_NE(controller->GetComponent<DisplayController>(), nullptr);
  EXPECT_NE(controller->GetComponent<DataDisplay>(), nullptr);
  EXPECT_NE(controller->GetComponent<DataManagement>(), nullptr);
  EXPECT_NE(controller->GetComponent<Payout>(), nullptr);
  EXPECT_NE(controller->GetComponent<MovingWall>(), nullptr);
  EXPECT_NE(controller->GetComponent<ScreenController>(), nullptr);
  EXPECT_NE(controller->GetSoundSource(), nullptr);
  EXPECT_TRUE(lottery->redParticleTemplate && lottery->starParticleTemplate) << "made by the playfield part";
  EXPECT_TRUE(lottery->redSe && lottery->rainbowSe && lottery->chanceSe && lottery->gameGetSe);
  EXPECT_TRUE(reels->leverOnSe && reels->replaySe && reels->payoutSe && reels->regularBonusSe &&
              reels->bigBonusSe);
}

TEST_F(SlotMachineSceneTest, EachReelOwnsItsStripMaterialAndStartsOnSevensAcrossTheCentre) {
  std::set<const Material*> materials;
  const char* textures[] = {"reel_strip_1", "reel_strip_2", "reel_strip_3"};
  for (int i = 0; i < 3; ++i) {
    const Renderable* drawn = scrolls[i]->GetObject().GetRenderable();
    ASSERT_TRUE(drawn != nullptr && drawn->material != nullptr);
    // The set drops repeated pointers, so a size of three at the end proves that no two reels
    // share a material.
    materials.insert(drawn->material.get());
    EXPECT_EQ(drawn->material->texture, textures[i]);
    EXPECT_NE(scrolls[i]->GetObject().GetSoundSource(), nullptr) << "the stop sound";
    EXPECT_FLOAT_EQ(scrolls[i]->GetReelPosition(), RestOffset(2));
    // The strips captured their offset after the reel sequence placed them.
    scrolls[i]->RotationFlgOn();
    // Read again once rotation is on: a strip that had captured its offset too early would jump
    // away from the resting place here.
    EXPECT_FLOAT_EQ(scrolls[i]->GetReelPosition(), RestOffset(2));
  }
  EXPECT_EQ(materials.size(), 3u);
}

// About one turn of the strip a second, and one frame's movement well inside the 7-hundredth stop window.
TEST_F(SlotMachineSceneTest, ReelsSpinAboutOneTurnASecondAndAFrameStaysInsideTheStopWindow) {
  for (UVScroll* scroll : scrolls) {
    EXPECT_LT(scroll->scrollSpeedX, 0.0f) << "the offsets fall, so the free stop lands forward";
    EXPECT_GE(std::abs(scroll->scrollSpeedX), 0.6f);
    EXPECT_LE(std::abs(scroll->scrollSpeedX), 1.5f);
    // The 30 fps case is the stricter one: 3.5 hundredths a frame there allows at most 1.05 turns
    // a second, while 60 fps would allow 2.1.
    for (float fps : {30.0f, 60.0f})
      EXPECT_LE(std::abs(scroll->scrollSpeedX) / fps * 100.0f, 3.5f) << "hundredths per frame at " << fps;
  }
}

TEST_F(SlotMachineSceneTest, GamesFromTheStartHoleEndOnTheirRoleAtThirtyAndSixtyFramesASecond) {
  // A fixed seed makes the drawn roles repeat from run to run. All six games share one scene, so
  // each starts from where the last one left the reels.
  run.random.Reseed(11);
  for (float frameTime : {1.0f / 30.0f, kFrameTime}) {
    for (int game = 0; game < 3; ++game) {
      lottery->AddReservation(ObjectType::Coin);
      ASSERT_TRUE(reels->GetProductionFlg());
      const int role = reels->GetRoleFlg();
      // The limit is thirty seconds of game time whatever the rate, about 900 steps at 1/30 s.
      ASSERT_TRUE(PlayOut(frameTime, static_cast<int>(30.0f / frameTime))) << "role " << role;
      const Window window = reels->GetWindow();
      EXPECT_TRUE(AcceptReel1(role, window) && AcceptReel3(role, window) && AcceptReel2(role, window))
          << "role " << role << " at " << 1.0f / frameTime << " fps";
      // The window is the logical result and the offsets are what is drawn; both must name the
      // same stop.
      const int positions[] = {window.pos1, window.pos2, window.pos3};
      for (int reel = 0; reel < 3; ++reel)
        EXPECT_FLOAT_EQ(scrolls[reel]->GetReelPosition(), RestOffset(positions[reel]));
    }
  }
}

TEST_F(SlotMachineSceneTest, BonusPlaysThroughTheRealCabinetBankAndPlayfield) {
  ScreenController* screen = controller->GetComponent<ScreenController>();
  ASSERT_NE(screen, nullptr);
  // Must come before the reservation, since that call already settles the role read below.
  lottery->SetBonusFlgCount(1);
  lottery->AddReservation(ObjectType::Coin);
  const int role = reels->GetRoleFlg();
  ASSERT_TRUE(role == RoleCode::Bar || role == RoleCode::Seven || role == RoleCode::Seven1);
  const int picture = role == RoleCode::Bar ? 0 : role == RoleCode::Seven ? 1 : 2;
  const std::string pictureName = screen->imageTemplates.at(picture)->name;
  // The peak over all frames, because the pictures may be gone again by the time the game ends.
  int mostPictures = 0;
  for (int frame = 0; frame < 60 * 30 && reels->GetProductionFlg(); ++frame) {
    run.Step();
    mostPictures = std::max(mostPictures, CountNamed(pictureName));
  }
  EXPECT_FALSE(reels->GetProductionFlg());
  EXPECT_EQ(mostPictures, 10) << "the screen showed the role's picture";
  const int length = role == RoleCode::Bar ? 10 : role == RoleCode::Seven ? 20 : 40;
  EXPECT_EQ(lottery->GetBonusGameCount(), length);
  const char* key = role == RoleCode::Bar     ? "BarTotal"
                    : role == RoleCode::Seven ? "SevenTotal"
                                              : "Seven1Total";
  // The total defaults to 0, so 1 means this bonus was recorded exactly once, under its own role's
  // key.
  EXPECT_EQ(run.store->GetInt(key, 0), 1);
  EXPECT_TRUE(controller->GetComponent<DisplayController>()->GetDisplayCountFlg()) << "the count is on show";
}

}  // namespace
}  // namespace velmora
