#pragma once

#include <array>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "reels/StopRules.h"

namespace velmora {

class UVScroll;
class GameController;
class LEDControll;
class DisplayController;
class DataDisplay;
class DataManagement;
class Payout;
class MovingWall;
class ScreenController;

/// The pitch the bar bonus's fanfare plays at; the fanfare is written so that at this pitch it is in the
/// music's key.
constexpr float kBarBonusPitch = 1.2f;

/// Plays one slot game on the three reels: spins them, stops reel 1, then reel 3, then reel 2 on positions
/// drawn until the window shows the role, then settles the win (lamps, sounds, prizes, records, bonus games)
/// and ends the game `endDeray` seconds after the last reel came to rest.
class ReelController : public Component {
 public:
  ReelController();

  void OnCreate() override;
  void OnFrame() override;

  /// Starts a game of the role; the lottery passes 2 s for each reel delay. Before it returns the game is
  /// counted, the bonus-game count is one lower and the production flag is set.
  void LeverOn(int inRoleFlg, float inReel1Deray, float inReel2Deray, float inReel3Deray, float inEndDeray,
               int inPayout, int inLedNow);
  /// A bare spin that stops as a losing game; no sound, lamp, counter or production flag.
  void LeverOn();
  bool GetProductionFlg() const { return productionFlg; }
  /// Free stop of reel 1 at the symbol boundary below its offset.
  void Reel1Stop();

  /// Sets the nine reel lamps for the winning line of a symbol (0: all lit).
  void SetReelLEDFlg(int inPattern);
  void PayoutSe();
  void BonusType1ToDataPanel();
  void BonusType2ToDataPanel();
  void BonusType3ToDataPanel();

  /// The window of the last game: stop positions and rows, for tests and tools.
  Window GetWindow() const;
  int GetRoleFlg() const { return roleFlg; }
  float GetEndDeray() const { return endDeray; }
  int GetPayout() const { return payout; }

  Object* gameControllObj =
      nullptr;                 ///< carries the lottery, lamps, display, data panel, records, payout, wall
  Object* reel1Obj = nullptr;  ///< left reel (carries UVScroll)
  Object* reel2Obj = nullptr;  ///< centre reel
  Object* reel3Obj = nullptr;  ///< right reel
  int pattern = kStripLength;  ///< positions per strip; must stay 21
  ClipRef leverOnSe;
  ClipRef replaySe;
  ClipRef payoutSe;
  ClipRef regularBonusSe;  ///< bar bonus
  ClipRef bigBonusSe;      ///< seven bonuses
  float pitchDef = 1.0f;   ///< normal pitch of the sound source
  float maxPitch = 1.5f;   ///< raised pitch of the lever sound

 private:
  void RunStops();
  /// Stage of one reel: draws its stop once, gives the target every frame, and reports whether it rests.
  bool StopReel(int inReel);
  int DrawStop(int inReel);
  void Settle();
  void SettleLose();
  void SettleReplay();
  void SettleSmallWin();
  void SettleBonus();
  void EndOfGame();
  void SchedulePayoutSounds(int inCount);
  void PlayOnce(const ClipRef& inClip);
  void SetNowLamps(int inCode);
  void SetMachineLamps(int inCode);
  bool ChanceFlg() const;
  /// Hands the payout to the prize spawner and draws the gem: 2 green, 1 red, out of 1..inGemOdds.
  void PayPrize(int inGemOdds);
  void BookGame();

  UVScroll* Reel(int inReel) const { return links.reels[static_cast<size_t>(inReel - 1)]; }
  GameController* Lottery() const { return links.lottery; }
  velmora::LEDControll* Leds() const { return links.leds; }
  DisplayController* Display() const { return links.display; }
  DataDisplay* DataPanel() const { return links.dataPanel; }
  DataManagement* Records() const { return links.records; }
  Payout* Prizes() const { return links.prizes; }
  MovingWall* Wall() const { return links.wall; }
  ScreenController* Screen() const { return links.screen; }
  void FindLinks();

  bool payoutFlg = false;
  bool bonusGameCountFlg = false;
  Strip reel1 = kReel1;
  Strip reel2 = kReel2;
  Strip reel3 = kReel3;
  Rows display1{};
  Rows display2{};
  Rows display3{};
  bool display1Flg = false;
  bool display2Flg = false;
  bool display3Flg = false;
  int pos1 = 0;
  int pos2 = 0;
  int pos3 = 0;
  float odd = 0.0f;
  float patternPosAdd1 = 0.0f;
  float patternPos = 1.0f / kStripLength;
  float time1 = 0.0f;  ///< seconds since the lever
  float time2 = 0.0f;  ///< seconds since reel 3 came to rest
  float time3 = 0.0f;  ///< seconds since reel 1 came to rest
  float time4 = 0.0f;  ///< seconds since reel 2 came to rest: the settlement clock
  float deray1 = 2.0f;
  float deray2 = 2.0f;
  float deray3 = 2.0f;
  float endDeray = 3.0f;
  int payout = 0;
  int roleFlg = -1;
  bool productionFlg = false;
  bool seFlg = false;
  bool bonusSeFlg = false;
  SoundSource* audioSource = nullptr;

  /// The reels' scrolls and the collaborators on `gameControllObj`, looked up once at creation; null where
  /// the scene has none (the lottery and the reels are required).
  struct Links {
    std::array<UVScroll*, 3> reels{};
    GameController* lottery = nullptr;
    velmora::LEDControll* leds = nullptr;
    DisplayController* display = nullptr;
    DataDisplay* dataPanel = nullptr;
    DataManagement* records = nullptr;
    Payout* prizes = nullptr;
    MovingWall* wall = nullptr;
    ScreenController* screen = nullptr;
  };
  Links links;
};

}  // namespace velmora
