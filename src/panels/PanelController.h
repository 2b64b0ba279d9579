#pragma once

#include <vector>

#include "platform/Component.h"

namespace velmora {

/// Opens and closes the game scene's panels: at most one is open, and while one is open the on-screen buttons
/// are hidden. At creation it writes the payout figures of the explanation pages from the lottery table.
class PanelController : public Component {
 public:
  PanelController();

  void OnCreate() override;

  /// Shows the buttons and hides every panel.
  void HidePanel();
  void OnExplanationPanel();
  void OnExplanationPanel2();
  void OnConfigPanel();
  void OnDataPanel();
  void OnGoToMainMenuPanel();

  std::vector<Object*> hideButton;        ///< the game screen's buttons
  std::vector<Object*> explanationPanel;  ///< the explanation pages in page order
  Object* configPanel = nullptr;
  Object* dataPanel = nullptr;
  Object* goToMainMenuPanel = nullptr;
  Object* gameControllerObj = nullptr;  ///< carries the GameController
  std::vector<Object*> page;            ///< one page-number text per explanation page

  // Coins paid for a role (two coins drop per payout unit).
  Object* seven1CoinText = nullptr;
  Object* sevenCoinText = nullptr;
  Object* barCoinText = nullptr;
  Object* cherryiesCoinText = nullptr;
  Object* waterMCoinText = nullptr;
  Object* bellCoinText = nullptr;
  Object* replayCoinText = nullptr;
  // Bonus games granted by the three bonus roles.
  Object* seven1BGText = nullptr;
  Object* sevenBGText = nullptr;
  Object* barBGText = nullptr;

 private:
  void ShowOnly(Object* ioPanel);
  void ShowExplanationPage(size_t inIndex);
  void SetButtonsShown(bool inShown);
};

}  // namespace velmora
