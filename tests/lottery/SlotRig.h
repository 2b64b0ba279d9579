/*
 * Builds a complete slot machine scene for tests and gives them handles to its parts. The
 * constructor hands Build to the TestEngine, which creates the objects, adds the components to one
 * controller object and wires their references as a scene file would. Tests then advance time with
 * Step or PlayOut and read the outcome through the public pointers, Count, PositionsOf, PanelText
 * and WallOffset. The pointers do not own anything: they refer to objects in the scene that run
 * holds, so they are of use only while that scene is loaded.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bank/CoinHolder.h"
#include "bank/DataDisplay.h"
#include "bank/DataManagement.h"
#include "cabinet/CharGroup.h"
#include "cabinet/DisplayController.h"
#include "cabinet/LEDControll.h"
#include "cabinet/ScreenController.h"
#include "lottery/GameController.h"
#include "playfield/MovingWall.h"
#include "playfield/Payout.h"
#include "reels/ReelController.h"
#include "reels/UVScroll.h"
#include "support/TestEngine.h"

namespace velmora::test {

/// The slot machine on a controller object with the real lamps, counter display, bank, data panel, records,
/// prize spawner and moving wall, three reels, and small stand-ins for what the scene's other parts would
/// build (lamp objects, character pieces, chutes, effect and piece templates).
class SlotRig {
 public:
  // Loading happens in the constructor body because by then the member initializers have set every
  // pointer to null; Build's assignments would be overwritten if it ran earlier. The callback
  // captures this, so the rig must stay at one address.
  explicit SlotRig(float inReelSpeed = -1.0f) {
    run.Load("Slot", [this, inReelSpeed](Scene& scene) { Build(scene, inReelSpeed); });
  }

  void Step(int inFrames = 1, float inFrameTime = kFrameTime) { run.Step(inFrames, inFrameTime); }

  /// Steps until the running game has ended (the production flag fell); false after the limit.
  bool PlayOut(int inLimitFrames = 60 * 60, float inFrameTime = kFrameTime) {
    // The flag is read before each step, so a rig with no game running returns true without
    // stepping; start the game first. The check after the loop catches a flag that fell on the
    // very last step.
    for (int i = 0; i < inLimitFrames; ++i) {
      if (!reels->GetProductionFlg()) return true;
      Step(1, inFrameTime);
    }
    return !reels->GetProductionFlg();
  }

  /// Objects made from a template of this name that are in the scene now.
  int Count(const std::string& inName) const {
    // An object already marked destroyed may still be visited, so it is left out of the count.
    int count = 0;
    run.engine->GetScene()->ForEachObject(
        [&](const Object& object) { count += object.GetName() == inName && !object.IsDestroyed(); });
    return count;
  }

  // Lists positions in the order the scene visits the objects, and selects by name alone.
  std::vector<Vec3> PositionsOf(const std::string& inName) const {
    std::vector<Vec3> positions;
    run.engine->GetScene()->ForEachObject([&](const Object& object) {
      if (object.GetName() == inName) positions.push_back(object.GetWorldPosition());
    });
    return positions;
  }

  /// The text a data-panel field shows.
  std::string PanelText(const Object* inText) const { return inText->GetUi()->text; }

  // How far the wall has moved along z from where Build put it: 0 at the start, 0.3 when it stands
  // at z 2.3.
  float WallOffset() const { return wallBody->GetWorldPosition().z - kWallZ; }

  TestEngine run;
  Object* controller = nullptr;
  GameController* lottery = nullptr;
  ReelController* reels = nullptr;
  LEDControll* leds = nullptr;
  DisplayController* display = nullptr;
  DataDisplay* panel = nullptr;
  DataManagement* records = nullptr;
  Payout* payout = nullptr;
  std::array<UVScroll*, 3> scrolls{};
  // The same objects, in the same order, as leds->LEDObj.
  std::array<Object*, 11> lamps{};

 private:
  static constexpr float kWallZ = 2.0f;

  static ClipRef Clip(const char* inName) { return std::make_shared<AudioClip>(AudioClip{inName}); }

  // Each lamp gets a Material of its own, so recolouring one cannot change the others. The scene
  // owns the object; the reference is only for wiring.
  static Object& Lamp(Scene& ioScene, std::string inName, Vec3 inPosition) {
    Object& lamp = ioScene.CreateObject(std::move(inName));
    lamp.SetLocalPosition(inPosition);
    lamp.SetRenderable("disc", std::make_shared<Material>());
    return lamp;
  }

  // The UI element has to be set here, because PanelText dereferences GetUi without checking it.
  static Object& Text(Scene& ioScene, std::string inName) {
    Object& text = ioScene.CreateObject(std::move(inName));
    UiElement element;
    element.kind = UiKind::Text;
    text.SetUi(element);
    return text;
  }

  // The visible part is a child object listed in CharGroup, so a character has at least one piece
  // for that component to act on.
  static Object& Character(Scene& ioScene, const std::string& inName) {
    Object& character = ioScene.CreateObject(inName);
    Object& piece = ioScene.CreateObject(inName + " piece", &character);
    character.AddComponent<CharGroup>().charGroup = {&piece};
    return character;
  }

  // The position in the list matches the number in the name: "Tens3" is element 3.
  static std::vector<Object*> Digits(Scene& ioScene, const std::string& inSlot, int inCount) {
    std::vector<Object*> digits;
    for (int i = 0; i < inCount; ++i)
      digits.push_back(&Character(ioScene, inSlot + std::to_string(i)));
    return digits;
  }

  void Build(Scene& ioScene, float inReelSpeed) {
    // Created first, since every controlling component below is added to this one object and
    // several fields point back to it.
    controller = &ioScene.CreateObject("GameController");
    controller->AddSoundSource().name = "GameController";

    leds = &controller->AddComponent<LEDControll>();
    for (int i = 0; i < 11; ++i) {
      // Spreads the eleven lamps evenly over x from -2 to 2, with lamp 5 in the middle at 0.
      lamps[i] =
          &Lamp(ioScene, "LED" + std::to_string(i), {-2.0f + 0.4f * static_cast<float>(i), 4.0f, 3.0f});
      leds->LEDObj.push_back(lamps[i]);
    }
    leds->LEDNowObj = {&Lamp(ioScene, "Now1", {-1, 4.5f, 3}), &Lamp(ioScene, "Now2", {1, 4.5f, 3})};
    leds->gameMachineLEDObj = {&Lamp(ioScene, "Machine", {0, 9, 3})};
    for (int i = 0; i < 9; ++i)
      leds->reelLEDObj.push_back(&Lamp(ioScene, "ReelLED" + std::to_string(i), {0, 6, 3}));

    display = &controller->AddComponent<DisplayController>();
    display->bonusGameObj = &Character(ioScene, "BonusGame");
    display->lastObj = &Character(ioScene, "Last");
    display->chanceObj = &Character(ioScene, "Chance");
    // Hundreds and tens have an element 10 besides the ten digits; ones stops at element 9.
    display->num100Obj = Digits(ioScene, "Hundreds", 11);
    display->num10Obj = Digits(ioScene, "Tens", 11);
    display->num1Obj = Digits(ioScene, "Ones", 10);

    controller->AddComponent<CoinHolder>();
    panel = &controller->AddComponent<DataDisplay>();
    panel->totalGameText = &Text(ioScene, "TotalGameText");
    panel->barTotalText = &Text(ioScene, "BarTotalText");
    panel->sevenTotalText = &Text(ioScene, "SevenTotalText");
    panel->seven2TotalText = &Text(ioScene, "Seven2TotalText");
    records = &controller->AddComponent<DataManagement>();

    payout = &controller->AddComponent<Payout>();
    payout->coinTemplate = MakeTemplate("Coin", [](Object& coin) { coin.SetTag("Coin"); });
    payout->greenGemTemplates = {MakeTemplate("GreenGem", [](Object& gem) { gem.SetTag("GreenGem"); })};
    payout->redGemTemplates = {MakeTemplate("RedGem", [](Object& gem) { gem.SetTag("RedGem"); })};
    payout->paymentArea = {&ioScene.CreateObject("Chute1"), &ioScene.CreateObject("Chute2")};

    MovingWall& wall = controller->AddComponent<MovingWall>();
    wallBody = &ioScene.CreateObject("Wall");
    // The wall has no parent, so this local position is also its world position and WallOffset
    // starts at 0.
    wallBody->SetLocalPosition({0.0f, 0.5f, kWallZ});
    BodyDef body;
    body.type = BodyType::Kinematic;
    wallBody->SetBody(body);
    wall.movingWall = {wallBody};
    wall.speed = 0.5f;

    ScreenController& screen = controller->AddComponent<ScreenController>();
    screen.screenBlackObj = &Lamp(ioScene, "ScreenBlack", {0.0f, 6.5f, 3.8f});
    // The order of the names fixes the index of each picture in imageTemplates: bar 0, seven 1,
    // seven1 2.
    for (const char* name : {"BarPicture", "SevenPicture", "Seven1Picture"}) {
      screen.imageTemplates.push_back(MakeTemplate(
          name, [](Object& picture) { picture.SetRenderable("quad", std::make_shared<Material>()); }));
    }

    lottery = &controller->AddComponent<GameController>();
    // Both fields take the same object, because the lamp component sits on the controller too.
    lottery->gameController = controller;
    lottery->LEDControll = controller;
    lottery->redParticleTemplate = MakeTemplate("RedEffect", [](Object&) {});
    lottery->starParticleTemplate = MakeTemplate("StarEffect", [](Object&) {});
    lottery->redSe = Clip("red");
    lottery->rainbowSe = Clip("rainbow");
    lottery->chanceSe = Clip("chance");
    lottery->gameGetSe = Clip("game_get");

    reels = &controller->AddComponent<ReelController>();
    reels->gameControllObj = controller;
    reels->leverOnSe = Clip("lever");
    reels->replaySe = Clip("replay");
    reels->payoutSe = Clip("payout");
    reels->regularBonusSe = Clip("bonus_regular");
    reels->bigBonusSe = Clip("bonus_big");

    // Addresses of the three separate reel fields, so that the loop can fill them by index;
    // element 0 is reel1Obj and its object is named "Reel1".
    std::array<Object**, 3> reelObjects{&reels->reel1Obj, &reels->reel2Obj, &reels->reel3Obj};
    for (int i = 0; i < 3; ++i) {
      Object& reel = ioScene.CreateObject("Reel" + std::to_string(i + 1));
      reel.SetRenderable("reel_drum", std::make_shared<Material>());
      SoundSource& stop = reel.AddSoundSource();
      stop.clip = Clip("reel_stop");
      stop.name = reel.GetName();
      scrolls[i] = &reel.AddComponent<UVScroll>();
      scrolls[i]->scrollSpeedX = inReelSpeed;
      *reelObjects[i] = &reel;
    }
  }

  Object* wallBody = nullptr;
};

}  // namespace velmora::test
