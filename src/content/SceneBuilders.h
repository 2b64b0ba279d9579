#pragma once

#include <array>

#include "platform/Scene.h"
#include "playfield/Pieces.h"

namespace velmora {

/// What the parts of the game scene share while it is built: the objects several parts reference and the
/// templates one part makes and another uses.
struct GameSceneContext {
  Object* controller =
      nullptr;  ///< carries the lottery, reels, lamps, display, records, payout, wall, bank, panel, fade
  Object* camera = nullptr;
  Object* canvas = nullptr;                                   ///< parent of the scene's UI
  std::array<TemplateRef, piece::kKindCount> pieceTemplates;  ///< by piece::Kind
  TemplateRef redParticleTemplate;
  TemplateRef starParticleTemplate;
  // The bank's refill offer and the data panel (BuildBank); the panels open the data panel, the translation
  // writes their captions. Each button's caption is the button's own text.
  Object* giveMeCoinPanel = nullptr;
  Object* giveMeCoinText = nullptr;
  Object* okText = nullptr;
  Object* dataPanel = nullptr;  ///< hidden at start
  Object* dataText = nullptr;
  Object* dataCoinLabelText = nullptr;
  Object* dataDebtLabelText = nullptr;
  Object* dataGameLabelText = nullptr;
  Object* gameCountLabelText = nullptr;  ///< over the game count at the top right
  Object* repaymentButtonText = nullptr;

  const TemplateRef& PieceTemplate(piece::Kind inKind) const {
    return pieceTemplates[static_cast<size_t>(inKind)];
  }
};

void BuildTitleScene(Scene& ioScene);
void BuildGameScene(Scene& ioScene);
void BuildDataScene(Scene& ioScene);
void BuildSsuScene(Scene& ioScene);

// The parts of the game scene, each in its own file, built in this order.
void BuildPlayfield(Scene& ioScene, GameSceneContext& ioContext);  ///< floor, pusher, walls, pockets, pieces
void BuildCabinetLights(Scene& ioScene, GameSceneContext& ioContext);  ///< lamps, counter display, screen
void BuildBank(Scene& ioScene, GameSceneContext& ioContext);           ///< coin bank, records, data panel
void BuildSlotMachine(Scene& ioScene, GameSceneContext& ioContext);    ///< lottery, reels
void BuildGamePanels(Scene& ioScene, GameSceneContext& ioContext);     ///< panels, settings, texts, fade

/// The camera every scene has: at the origin's height looking along +z.
Object& AddCamera(Scene& ioScene);

// The game scene's camera looks down on the field from far enough back to see both side drops and the whole
// cabinet; the settings place it on its line of sight through (0, kCameraAimY, 0).
inline constexpr float kGameCameraPitch = 12.0f;         ///< degrees below the horizontal
inline constexpr float kCameraAimY = 4.0f;               ///< world units
inline constexpr float kDefaultCameraDistance = -17.0f;  ///< world units along the line of sight

}  // namespace velmora
