/*
 * Switches the game screen between its buttons and one panel at a time, and fills in the prize
 * figures at creation. The operations that open a panel go through ShowOnly or
 * ShowExplanationPage, which both start from the all-closed state HidePanel leaves, open their
 * panel and then hide the buttons. No field records which panel is open; that is held only by the
 * objects' active flags. The figures are read from the GameController once, in OnCreate, and are
 * not refreshed here later.
 */
#include "panels/PanelController.h"

#include <string>

#include "lottery/GameController.h"
#include "platform/Assert.h"

namespace velmora {

namespace {

// The prize spawner drops two coins for each unit of payout.
constexpr int kCoinsPerPayoutUnit = 2;

// The constant is multiplied by a widened payout, so doubling cannot overflow an int: 15 gives
// "30", and 1500000000 gives "3000000000".
std::string CoinFigure(int inPayout) {
  return std::to_string(kCoinsPerPayoutUnit * static_cast<long long>(inPayout));
}

std::string BonusGameFigure(int inGames) {
  return "Bonus Game\n+" + std::to_string(inGames);
}

}  // namespace

PanelController::PanelController() {
  RegisterOperation("HidePanel", [this] { HidePanel(); });
  RegisterOperation("OnExplanationPanel", [this] { OnExplanationPanel(); });
  RegisterOperation("OnExplanationPanel2", [this] { OnExplanationPanel2(); });
  RegisterOperation("OnConfigPanel", [this] { OnConfigPanel(); });
  RegisterOperation("OnDataPanel", [this] { OnDataPanel(); });
  RegisterOperation("OnGoToMainMenuPanel", [this] { OnGoToMainMenuPanel(); });
}

void PanelController::OnCreate() {
  const GameController* found =
      gameControllerObj != nullptr ? gameControllerObj->GetComponent<GameController>() : nullptr;
  VELMORA_ASSERT(found != nullptr, "give the panel controller the object that carries the GameController");
  const GameController& game = *found;
  SetText(seven1CoinText, CoinFigure(game.GetSeven1Payout()));
  SetText(seven1BGText, BonusGameFigure(game.GetSeven1BonusGame()));
  SetText(sevenCoinText, CoinFigure(game.GetSevenPayout()));
  SetText(sevenBGText, BonusGameFigure(game.GetSevenBonusGame()));
  SetText(barCoinText, CoinFigure(game.GetBarPayout()));
  SetText(barBGText, BonusGameFigure(game.GetBarBonusGame()));
  SetText(cherryiesCoinText, CoinFigure(game.GetCherries1Payout()));
  SetText(waterMCoinText, CoinFigure(game.GetWaterMPayout()));
  SetText(bellCoinText, CoinFigure(game.GetBellPayout()));
  SetText(replayCoinText, CoinFigure(game.GetReplayPayout()));
}

void PanelController::HidePanel() {
  SetButtonsShown(true);
  for (Object* explanation : explanationPanel)
    explanation->SetActive(false);
  configPanel->SetActive(false);
  dataPanel->SetActive(false);
  goToMainMenuPanel->SetActive(false);
}

void PanelController::OnExplanationPanel() {
  ShowExplanationPage(0);
}

void PanelController::OnExplanationPanel2() {
  ShowExplanationPage(1);
}

void PanelController::OnConfigPanel() {
  ShowOnly(configPanel);
}

void PanelController::OnDataPanel() {
  ShowOnly(dataPanel);
}

void PanelController::OnGoToMainMenuPanel() {
  ShowOnly(goToMainMenuPanel);
}

// Closing everything first means the caller need not know which panel was open before. HidePanel
// also shows the buttons, so they must be hidden after it; in the reverse order they would stay
// visible beside the panel.
void PanelController::ShowOnly(Object* ioPanel) {
  HidePanel();
  ioPanel->SetActive(true);
  SetButtonsShown(false);
}

// The index counts from 0 and the printed number from 1, so with two pages index 1 writes "2 / 2".
// Both explanationPanel and page need an entry at the index; at() throws std::out_of_range
// otherwise.
void PanelController::ShowExplanationPage(size_t inIndex) {
  HidePanel();
  explanationPanel.at(inIndex)->SetActive(true);
  SetText(page.at(inIndex), std::to_string(inIndex + 1) + " / " + std::to_string(explanationPanel.size()));
  SetButtonsShown(false);
}

void PanelController::SetButtonsShown(bool inShown) {
  for (Object* button : hideButton)
    button->SetActive(inShown);
}

}  // namespace velmora
