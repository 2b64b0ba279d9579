#include <array>
#include <string>

#include "content/CabinetLayout.h"
#include "content/Meshes.h"
#include "content/PanelWidgets.h"
#include "content/SceneBuilders.h"
#include "content/sounds/Sounds.h"
#include "lottery/GameController.h"
#include "platform/Ads.h"
#include "reels/ReelController.h"
#include "reels/UVScroll.h"

namespace velmora {

namespace {

// About one turn of the strip a second, falling offsets: a frame moves 1.7 hundredths at 60 fps and 3.3 at
// 30, well inside the 7-hundredth stop window.
constexpr float kReelSpeed = -1.0f;

// The strip wraps the whole drum, 21 symbols around: a radius of 21 rows' height over 2 pi makes each
// symbol as tall as a row of the window, so the front shows three rows.
constexpr float kDrumRadius = 21.0f * cabinet::kReelRowHeight / (2.0f * 3.14159265f);
constexpr Vec3 kReelScale{cabinet::kReelWidth, 2.0f * kDrumRadius, 2.0f * kDrumRadius};

// The games played, labelled, in the strip beside the banner: above every panel's top edge.
constexpr float kBesideBanner = 0.5f * (kCanvasWidth + HouseBannerService::kWidth) + 2.0f;
constexpr Color kGameLabelColor{0.75f, 0.8f, 0.9f, 1.0f};
constexpr UiRect kGameLabelRect{kBesideBanner, 2.0f, kCanvasWidth - kBesideBanner, 22.0f};
constexpr UiRect kGameCountRect{kBesideBanner, 20.0f, kCanvasWidth - kBesideBanner, 36.0f};

constexpr std::array<const char*, 3> kStrips{picture::kReelStrip1, picture::kReelStrip2,
                                             picture::kReelStrip3};

}  // namespace

void BuildSlotMachine(Scene& ioScene, GameSceneContext& ioContext) {
  Object& controller = *ioContext.controller;
  if (controller.GetSoundSource() == nullptr) controller.AddSoundSource().name = controller.GetName();

  GameController& lottery = controller.AddComponent<GameController>();
  ioContext.gameCountLabelText = &widget::Text(ioScene, ioContext.canvas, "GameCountLabel", kGameLabelRect,
                                               "Game", 14, kGameLabelColor, TextAlign::Center);
  lottery.gameCountText = &widget::Text(ioScene, ioContext.canvas, "GameCountText", kGameCountRect, "0", 26,
                                        widget::kWhite, TextAlign::Center);
  lottery.gameController = &controller;
  lottery.LEDControll = &controller;
  lottery.redParticleTemplate = ioContext.redParticleTemplate;
  lottery.starParticleTemplate = ioContext.starParticleTemplate;
  lottery.redSe = GetSound("red");
  lottery.rainbowSe = GetSound("rainbow");
  lottery.chanceSe = GetSound("chance");
  lottery.gameGetSe = GetSound("game_get");

  ReelController& reels = controller.AddComponent<ReelController>();
  reels.gameControllObj = &controller;
  reels.leverOnSe = GetSound("lever");
  reels.replaySe = GetSound("replay");
  reels.payoutSe = GetSound("payout");
  reels.regularBonusSe = GetSound("bonus_regular");
  reels.bigBonusSe = GetSound("bonus_big");

  // Made after the reel sequence, so its creation places the strips before each captures its offset.
  std::array<Object**, 3> slots{&reels.reel1Obj, &reels.reel2Obj, &reels.reel3Obj};
  for (int i = 0; i < 3; ++i) {
    Object& reel = ioScene.CreateObject("Reel" + std::to_string(i + 1));
    reel.SetLocalPosition({cabinet::kReelX[i], cabinet::kReelCentreY, cabinet::kReelFaceZ + kDrumRadius});
    reel.SetLocalScale(kReelScale);
    // Each reel owns its material: the texture offset is the reel's whole position.
    MaterialRef strip = MakeMaterial({1.0f, 1.0f, 1.0f, 1.0f});
    strip->texture = kStrips[static_cast<size_t>(i)];
    reel.SetRenderable(mesh::kReelDrum, strip);
    SoundSource& stopSe = reel.AddSoundSource();
    stopSe.clip = GetSound("reel_stop");
    stopSe.name = reel.GetName();
    reel.AddComponent<UVScroll>().scrollSpeedX = kReelSpeed;
    *slots[static_cast<size_t>(i)] = &reel;
  }
}

}  // namespace velmora
