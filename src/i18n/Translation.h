#pragma once

#include <vector>

#include "platform/Component.h"

namespace velmora {

/// Writes every caption and message of the game scene in the current language at the scene's start, with the
/// font sizes some languages need to fit.
class Translation : public Component {
 public:
  void OnCreate() override;

  // Exit confirmation.
  Object* goToMainMenuText = nullptr;
  Object* yesText = nullptr;
  Object* noText = nullptr;
  // Coin refill.
  Object* giveMeCoinText = nullptr;
  Object* okText = nullptr;
  // Data panel.
  Object* dataText = nullptr;
  Object* coinText = nullptr;
  Object* debtCoinText = nullptr;
  Object* gameText = nullptr;
  Object* gameCountLabelText = nullptr;  ///< the label of the game count beside the banner
  Object* repaymentButtonText = nullptr;
  // Settings panel.
  Object* settingText = nullptr;
  Object* distanceToMachineText = nullptr;
  Object* farText = nullptr;
  Object* nearText = nullptr;
  Object* lightIntensityText = nullptr;
  Object* lightLowText = nullptr;
  Object* lightHighText = nullptr;
  Object* seVolumeText = nullptr;
  Object* seLowText = nullptr;
  Object* seHighText = nullptr;
  // Explanation pages; every page-turn button of a list gets the same caption.
  std::vector<Object*> backButtonText;
  std::vector<Object*> nextButtonText;
  Object* coinWinnersText = nullptr;
  Object* gameFlowText = nullptr;
  Object* bonusGameText = nullptr;
  Object* chanceZoneText = nullptr;
  Object* normalStateText = nullptr;
  Object* gemCommentText = nullptr;
  Object* czUpCommentText = nullptr;
  Object* bonusUpCommentText = nullptr;
  Object* czDownCommentText = nullptr;
  Object* bonusDownCommentText = nullptr;
  Object* nsToBonusUpCommentText = nullptr;
};

}  // namespace velmora
