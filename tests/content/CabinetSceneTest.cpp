/*
 * Builds only the cabinet's lights and displays on a bare controller object and checks what its
 * three components do to the scene around them. Each test drives a component through its public
 * calls, steps the engine, then reads the outcome from materials, positions, scales and live
 * objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cabinet/CharGroup.h"
#include "cabinet/DisplayController.h"
#include "cabinet/LEDControll.h"
#include "cabinet/ScreenController.h"
#include "content/CabinetLayout.h"
#include "content/Meshes.h"
#include "content/SceneBuilders.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// The cabinet's part of the game scene on its own controller object.
class CabinetSceneTest : public ::testing::Test {
 protected:
  // The builder callback must have run by the time Load returns, because it sets controller, which
  // is dereferenced right after. A failed assertion here makes gtest skip the test body, so the
  // tests use the three pointers unchecked.
  void SetUp() override {
    run.Load("Cabinet", [this](Scene& scene) {
      GameSceneContext context;
      context.controller = &scene.CreateObject("GameController");
      controller = context.controller;
      BuildCabinetLights(scene, context);
    });
    led = controller->GetComponent<LEDControll>();
    display = controller->GetComponent<DisplayController>();
    screen = controller->GetComponent<ScreenController>();
    ASSERT_TRUE(led && display && screen);
  }

  // The first piece stands for the whole character: 0 means hidden, 1 fully shown. The object must
  // carry a CharGroup with at least one piece, as at(0) throws on an empty one.
  static float PieceScale(const Object* inCharacter) {
    return inCharacter->GetComponent<CharGroup>()->GetCharGroup().at(0)->GetLocalScale().x;
  }
  // Compares whole names, so "RoleSeven" does not count "RoleSeven1". Objects already marked
  // destroyed are left out even if the scene still visits them.
  int CountNamed(const std::string& inName) {
    int count = 0;
    run.GetScene().ForEachObject([&](Object& o) { count += o.GetName() == inName && !o.IsDestroyed(); });
    return count;
  }

  // Holds the scene that the raw pointers below point into; they own nothing.
  test::TestEngine run;
  Object* controller = nullptr;
  LEDControll* led = nullptr;
  DisplayController* display = nullptr;
  ScreenController* screen = nullptr;
};

TEST_F(CabinetSceneTest, EveryPaintedLampHasAMaterialOfItsOwn) {
  // These sizes are fatal checks because the code below takes the first ten entries and indexes
  // entry 10.
  ASSERT_EQ(led->LEDObj.size(), 11u);
  ASSERT_EQ(led->LEDNowObj.size(), 2u);
  ASSERT_EQ(led->reelLEDObj.size(), 9u);
  ASSERT_GE(led->gameMachineLEDObj.size(), 8u);
  std::vector<const Object*> painted(led->LEDObj.begin(), led->LEDObj.begin() + 10);
  painted.insert(painted.end(), led->LEDNowObj.begin(), led->LEDNowObj.end());
  painted.insert(painted.end(), led->gameMachineLEDObj.begin(), led->gameMachineLEDObj.end());
  painted.insert(painted.end(), led->reelLEDObj.begin(), led->reelLEDObj.end());
  // A set drops duplicates, so two lamps sharing one material make it smaller than the list of
  // lamps.
  std::set<const Material*> materials;
  for (const Object* lamp : painted) {
    ASSERT_NE(lamp->GetRenderable(), nullptr) << lamp->GetName();
    materials.insert(lamp->GetRenderable()->material.get());
  }
  EXPECT_EQ(materials.size(), painted.size()) << "a shared material would paint one lamp with another's code";
  EXPECT_EQ(led->LEDObj[10]->GetRenderable(), nullptr) << "entry 10 only marks where the now-lamp effects go";

  // Lit one by one, each reservation lamp glows alone.
  run.Step();
  // The fourth argument belongs to lamp index 3, so only that lamp may show the red value 0.7; the
  // other nine must read exactly 0.
  led->SetLEDState(0, 0, 0, LampWhite, 0, 0, 0, 0, 0, 0);
  run.Step();
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(led->LEDObj[i]->GetRenderable()->material->emissionColor.r, i == 3 ? 0.7f : 0.0f) << i;
  }
}

TEST_F(CabinetSceneTest, LampsStandWhereTheQueueReelsAndEffectsAre) {
  for (int row = 0; row < 3; ++row) {
    for (int reel = 0; reel < 3; ++reel) {
      // Lamps are stored row by row: row 2, reel 1 is index 2 * 3 + 1 = 7, which the messages call
      // lamp 8.
      const Vec3 at = led->reelLEDObj[static_cast<size_t>(row * 3 + reel)]->GetWorldPosition();
      EXPECT_EQ(at, cabinet::ReelLampPosition(reel, row)) << "lamp " << row * 3 + reel + 1;
      EXPECT_NEAR(at.y, cabinet::kReelRowY[row], 1e-6f);
      // In the gap left of its cell, clear of the symbols: left of the cell's edge, right of the next reel's.
      const float cellLeft = cabinet::kReelX[reel] - 0.5f * cabinet::kReelWidth;
      // Pitch is the distance between neighbouring reel centres, so pitch minus the reel width is
      // the gap between two cells. The lamp's centre must lie strictly inside a gap of that width
      // to the left of its own cell.
      const float pitch = cabinet::kReelX[1] - cabinet::kReelX[0];
      EXPECT_LT(at.x, cellLeft) << "lamp " << row * 3 + reel + 1;
      EXPECT_GT(at.x, cellLeft - (pitch - cabinet::kReelWidth)) << "lamp " << row * 3 + reel + 1;
    }
  }
  EXPECT_GT(cabinet::kReelRowY[0], cabinet::kReelRowY[2]) << "row 0 is the top row";
  for (int i = 1; i < 10; ++i)
    EXPECT_GT(led->GetLEDPosition(i).x, led->GetLEDPosition(i - 1).x) << "the queue runs left to right";
  EXPECT_EQ(led->GetLEDPosition(10), cabinet::kNowEffectPosition);
  for (const Object* lamp : led->LEDNowObj)
    EXPECT_EQ(lamp->GetWorldPosition().y, led->GetLEDPosition(10).y);
}

TEST_F(CabinetSceneTest, CounterDisplayShowsCountsWithItsPieces) {
  // Everything starts at nothing: the display is hidden until a bonus.
  run.Step();
  for (const auto* slot : {&display->num100Obj, &display->num10Obj, &display->num1Obj}) {
    for (const Object* character : *slot)
      EXPECT_EQ(PieceScale(character), 0.0f) << character->GetName();
  }
  // A digit's index is its value. The tens slot has one more entry, index 10, for the sign checked
  // below.
  ASSERT_EQ(display->num100Obj.size(), 11u);
  ASSERT_EQ(display->num10Obj.size(), 11u);
  ASSERT_EQ(display->num1Obj.size(), 10u);
  EXPECT_EQ(display->num1Obj[8]->GetComponent<CharGroup>()->GetCharGroup().size(), 7u)
      << "an 8 lights all bars";
  EXPECT_EQ(display->num1Obj[1]->GetComponent<CharGroup>()->GetCharGroup().size(), 2u);
  EXPECT_EQ(display->num10Obj[10]->GetComponent<CharGroup>()->GetCharGroup().size(), 2u)
      << "the sign is a cross";

  // 10 splits into a 1 in the tens and a 0 in the units. The hundreds stay hidden instead of
  // showing a leading zero, and the 40 steps give the pieces time to reach full scale.
  display->SetDisplayCount(10);
  run.Step(40);
  EXPECT_EQ(PieceScale(display->num10Obj[1]), 1.0f);
  EXPECT_EQ(PieceScale(display->num1Obj[0]), 1.0f);
  EXPECT_EQ(PieceScale(display->bonusGameObj), 1.0f);
  EXPECT_EQ(PieceScale(display->lastObj), 0.0f);
  EXPECT_EQ(PieceScale(display->num100Obj[1]), 0.0f);
  // The pieces scale about the character's centre, with their bars inside them.
  const Object* piece = display->num1Obj[0]->GetComponent<CharGroup>()->GetCharGroup()[0];
  // A piece at the character's origin shrinks toward its centre; with the offset on the piece
  // instead of on its child bar, scaling would not move the bar toward that centre.
  EXPECT_EQ(piece->GetLocalPosition(), (Vec3{0.0f, 0.0f, 0.0f}));
  ASSERT_EQ(piece->GetChildren().size(), 1u);
  EXPECT_EQ(piece->GetChildren()[0]->GetRenderable()->mesh, mesh::kBox);

  display->SetChanceZoneDisplay(true);
  run.Step(40);
  EXPECT_EQ(PieceScale(display->chanceObj), 1.0f);
}

TEST_F(CabinetSceneTest, ScreenPlaysEachRolePictureUprightAndClearsAfterIt) {
  const char* names[3] = {"RoleBar", "RoleSeven", "RoleSeven1"};
  const char* pictures[3] = {picture::kBar, picture::kSeven, picture::kSevenRow};
  for (int role = 0; role < 3; ++role) {
    SCOPED_TRACE(names[role]);
    // The second argument sets how many copies appear at once, here ten, all named after the role.
    screen->OnScreenEvent(role, 10);
    ASSERT_EQ(CountNamed(names[role]), 10);
    const Object* copy = run.GetScene().Find(names[role]);
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    const Object& face = *copy->GetChildren()[0];
    EXPECT_EQ(face.GetRenderable()->material->texture, pictures[role]);
    // Turning the local up axis into world space shows the picture's real orientation. A y above
    // 0.99 allows a tilt of about 8 degrees, while an upside-down face would give -1.
    const Vec3 up = face.GetWorldRotation() * Vec3(0.0f, 1.0f, 0.0f);
    EXPECT_GT(up.y, 0.99f) << "the copies' half turn is undone by the face";
    // After these steps the copies must be gone and the black overlay fully transparent again, so
    // the next role starts from a clear screen.
    run.Step(400);
    EXPECT_EQ(CountNamed(names[role]), 0);
    EXPECT_EQ(screen->screenBlackObj->GetRenderable()->material->mainColor.a, 0.0f);
  }
  screen->OnScreenEvent(0, 20);
  run.Step(60 * 7);
  EXPECT_EQ(CountNamed("ScreenStar"), 1);
  EXPECT_EQ(screen->screenBlackObj->GetRenderable()->material->mainColor.a, 0.0f);
}

}  // namespace
}  // namespace velmora
