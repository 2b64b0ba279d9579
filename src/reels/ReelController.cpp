/*
 * Runs a slot game as a chain of clocks advanced once per frame. LeverOn stores the role and
 * payout, zeroes the clocks and arms the one-shot flags; OnFrame then lets RunStops bring the
 * reels to rest one after another, and Settle acts as time4 passes each threshold. Because the
 * settlement is re-entered every frame, steps that may happen only once are guarded by payoutFlg,
 * seFlg, bonusSeFlg or bonusGameCountFlg. The collaborators are looked up once by FindLinks, and
 * the optional ones may be null.
 */
#include "reels/ReelController.h"

#include <string>

#include "bank/DataDisplay.h"
#include "bank/DataManagement.h"
#include "cabinet/DisplayController.h"
#include "cabinet/LEDControll.h"
#include "cabinet/ScreenController.h"
#include "lottery/GameController.h"
#include "platform/Assert.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "playfield/MovingWall.h"
#include "playfield/Payout.h"
#include "reels/UVScroll.h"

namespace velmora {

namespace {

constexpr float kPayoutSeInterval = 0.2f;  // one payout sound per prize unit (per four in a bonus)
constexpr int kRolePictureProduction = 10;

// The settlement's clock: seconds after the last reel came to rest (time4), each compared strictly.
constexpr float kReplaySeDeray = 0.2f;          ///< s: a replay's sound
constexpr float kLoseBookDeray = 0.4f;          ///< s: a losing game is booked on the data panel
constexpr float kResultDeray = 0.5f;            ///< s: a win is shown and paid; a loss's lamps go out
constexpr float kFruitBonusGamesDeray = 1.0f;   ///< s: a fruit won inside a bonus adds its bonus games
constexpr float kBonusEntryDeray = 2.0f;        ///< s: a bonus role's games join the count and the display
constexpr float kBonusPayoutSeDeray = 7.5f;     ///< s: the bonus fanfare is over, the payout sounds start
constexpr float kBonusPayoutDeray = 8.5f;       ///< s: a bonus role's prize is paid and booked
constexpr float kBonusToDataPanelDeray = 0.2f;  ///< s after the bonus payout: the data panel counts it

bool IsBonusRole(int inRole) {
  return inRole == RoleCode::Bar || inRole == RoleCode::Seven || inRole == RoleCode::Seven1;
}

bool IsCherryRole(int inRole) {
  return inRole == RoleCode::Cherries || inRole == RoleCode::Cherries1;
}

}  // namespace

// Schedule refers to operations by these names, so a name changed here must also change where it
// is scheduled; SettleBonus builds the BonusType names from a number. "LeverOn" runs the bare spin
// without arguments.
ReelController::ReelController() {
  RegisterOperation("LeverOn", [this] { LeverOn(); });
  RegisterOperation("Reel1Stop", [this] { Reel1Stop(); });
  RegisterOperation("PayoutSe", [this] { PayoutSe(); });
  RegisterOperation("BonusType1ToDataPanel", [this] { BonusType1ToDataPanel(); });
  RegisterOperation("BonusType2ToDataPanel", [this] { BonusType2ToDataPanel(); });
  RegisterOperation("BonusType3ToDataPanel", [this] { BonusType3ToDataPanel(); });
}

void ReelController::OnCreate() {
  // DrawStop draws from 1..kStripLength while offsets are computed from pattern, so a difference
  // would stop the reels beside the drawn symbols.
  VELMORA_ASSERT(pattern == kStripLength, "ReelController.pattern must match the 21-entry strips");
  // Has to come before the first use of Reel(), which reads the links.
  FindLinks();
  patternPos = 1.0f / static_cast<float>(pattern);
  // With 21 positions one symbol is about 0.0476 of the strip and odd is half of that, 0.0238; the
  // start offset below is then about -0.119 before wrapping.
  if (pattern % 2 != 0) odd = patternPos * 0.5f;
  // Stop position 2 on every reel: sevens across the centre row. The reels capture this offset when their
  // own creation runs after ours.
  for (int reel = 1; reel <= 3; ++reel)
    Reel(reel)->InitialPos(Wrap01(-2.0f * patternPos - odd));
  // May be null: the class then plays silently, and each use of the source checks for it.
  audioSource = GetObject().GetSoundSource();
}

void ReelController::LeverOn(int inRoleFlg, float inReel1Deray, float inReel2Deray, float inReel3Deray,
                             float inEndDeray, int inPayout, int inLedNow) {
  VELMORA_ASSERT(IsRoleCode(inRoleFlg), "LeverOn takes one of the eleven role codes");
  GameController* lottery = Lottery();
  velmora::LEDControll* leds = Leds();
  if (leds != nullptr) leds->SetLEDNowState(inLedNow);
  // Looks at the count before this game is deducted, so the last bonus game still skips this lamp
  // reset.
  if (lottery->GetBonusGameCount() < 0 && leds != nullptr) {
    leds->SetMachineLEDState(LampOff);
    if (ChanceFlg()) leds->SetMachineLEDState(LampWhiteFlash);
  }

  if (inRoleFlg == RoleCode::NearMiss || IsBonusRole(inRoleFlg)) {
    // The draw stands before the null check, so it is taken even without a sound source and the
    // random sequence stays the same.
    if (GetRandom().Range(1, 20) == 1 && audioSource != nullptr) audioSource->pitch = maxPitch;
  } else if (IsCherryRole(inRoleFlg) && audioSource != nullptr) {
    audioSource->pitch = maxPitch;
  }
  PlayOnce(leverOnSe);
  seFlg = false;
  bonusSeFlg = false;
  if (leds != nullptr) leds->SetReelLEDState(1, 1, 1, 1, 1, 1, 1, 1, 1);

  lottery->AddGameCount();
  if (DataManagement* records = Records()) records->AddTotalGame();
  productionFlg = true;
  // Must come before bonusGameCountFlg is set below, which looks at the count after the deduction.
  // A count going from 1 to 0 still counts as inside the bonus; one going from 0 to -1 does not.
  lottery->SubBonusGameCount(1);

  roleFlg = inRoleFlg;
  payout = inPayout;
  // Arms the single payment and booking of this game; the settlement clears it.
  payoutFlg = true;
  bonusGameCountFlg = IsBonusRole(inRoleFlg) || lottery->GetBonusGameCount() >= 0;

  display1Flg = display2Flg = display3Flg = true;
  deray1 = inReel1Deray;
  deray2 = inReel2Deray;
  deray3 = inReel3Deray;
  endDeray = inEndDeray;
  // Zeroing time4 also ends the EndOfGame calls that the previous game was still making every
  // frame.
  time1 = time2 = time3 = time4 = 0.0f;
  for (int reel = 1; reel <= 3; ++reel)
    Reel(reel)->RotationFlgOn();
}

// Does not arm payoutFlg, so after a settled game SettleLose finds nothing to book.
void ReelController::LeverOn() {
  deray1 = deray2 = deray3 = 2.0f;
  display1Flg = display2Flg = display3Flg = true;
  roleFlg = RoleCode::Lose;
  time1 = time2 = time3 = 0.0f;
  for (int reel = 1; reel <= 3; ++reel)
    Reel(reel)->RotationFlgOn();
}

// Counts symbol steps until they reach the offset, then goes back one. For x = 0.12 the sum runs
// 0.048, 0.095, 0.143, so n is 3 and the reel is sent to 0.095. At x = 0 no step is added and the
// subtraction goes negative, hence the wrap.
void ReelController::Reel1Stop() {
  const float x = Reel(1)->GetReelPosition();
  patternPosAdd1 = 0.0f;
  int n = 0;
  for (int i = 0; i < pattern; ++i) {
    if (x > patternPosAdd1) {
      patternPosAdd1 += patternPos;
      ++n;
    }
  }
  GetLog().Write("第1リール絵柄 " + std::to_string(n));
  patternPosAdd1 = Wrap01(patternPosAdd1 - patternPos);
  Reel(1)->SetReelPos(patternPosAdd1);
}

void ReelController::OnFrame() {
  time1 += GetFrameTime();
  // roleFlg is -1 until the first game, which keeps the reels from being stopped before any lever.
  if (time1 > deray1 && roleFlg >= 0) RunStops();
  // Stays true until the next full LeverOn, so EndOfGame repeats every frame and can release
  // productionFlg later. A bonus needs an endDeray above 8.5 s, or a new LeverOn could reset time4
  // before the prize is paid.
  if (time4 >= endDeray) EndOfGame();
}

// Walks through the stages from the top every frame and returns at the first one still waiting.
// Each delay starts only when the reel before it rests, so with three delays of 2 s the centre
// reel gets its target more than 6 s after the lever.
void ReelController::RunStops() {
  const float dt = GetFrameTime();
  if (StopReel(1)) time3 += dt;
  if (!(time3 > deray3)) return;
  if (StopReel(3)) time2 += dt;
  if (!(time2 > deray2)) return;
  if (!StopReel(2)) return;
  const bool bonus = IsBonusRole(roleFlg);
  if (DisplayController* display = Display(); bonus && display != nullptr)
    display->SetChanceZoneDisplay(false);
  time4 += dt;
  // Repeated on each settlement frame, so a false set elsewhere does not hold until the next
  // LeverOn. This class never sends the walls back.
  if (MovingWall* wall = Wall(); bonus && wall != nullptr) wall->SetMoveWallFlg(true);
  Settle();
}

bool ReelController::StopReel(int inReel) {
  bool& drawFlg = inReel == 1 ? display1Flg : inReel == 2 ? display2Flg : display3Flg;
  int& pos = inReel == 1 ? pos1 : inReel == 2 ? pos2 : pos3;
  // The flag, set by LeverOn, limits the draw to one per game; without it the target would change
  // every frame.
  if (drawFlg) {
    pos = DrawStop(inReel);
    drawFlg = false;
  }
  UVScroll* reel = Reel(inReel);
  reel->SetReelPos(patternPos * static_cast<float>(pos));
  return reel->GetReelStopFlg() == 1;
}

// Draws positions at random until the role's rule accepts one, so all accepted positions are
// equally likely. While reels 1 and 3 are drawn, the window still holds reel 2's stop from the
// previous game, so their rules must not depend on it.
int ReelController::DrawStop(int inReel) {
  // Every rule admits a position whatever the earlier reels show (checked for all of them by the tests),
  // so this ends.
  Window window = GetWindow();
  while (true) {
    const int p = GetRandom().Range(1, kStripLength);
    switch (inReel) {
      case 1:
        window.pos1 = p;
        // Rejected draws overwrite the member as well, but the accepted one is written last, so
        // the rows match the position returned.
        window.left = display1 = RowsAt(reel1, p);
        if (AcceptReel1(roleFlg, window)) return p;
        break;
      case 3:
        window.pos3 = p;
        window.right = display3 = RowsAt(reel3, p);
        if (AcceptReel3(roleFlg, window)) return p;
        break;
      default:
        window.pos2 = p;
        window.centre = display2 = RowsAt(reel2, p);
        if (AcceptReel2(roleFlg, window)) return p;
        break;
    }
  }
}

Window ReelController::GetWindow() const {
  return {pos1, pos2, pos3, display1, display2, display3};
}

void ReelController::Settle() {
  switch (roleFlg) {
    case RoleCode::Lose:
    case RoleCode::NearMiss:
      SettleLose();
      break;
    case RoleCode::Replay:
      SettleReplay();
      break;
    case RoleCode::Bar:
    case RoleCode::Seven:
    case RoleCode::Seven1:
      SettleBonus();
      break;
    // Bell, both melon roles and both cherry roles.
    default:
      SettleSmallWin();
      break;
  }
}

void ReelController::SettleLose() {
  if (time4 > kLoseBookDeray && payoutFlg) {
    BookGame();
    payoutFlg = false;
  }
  // Has no flag: the lamp is switched off again on every frame from here on.
  if (time4 > kResultDeray) SetNowLamps(LampOff);
}

void ReelController::SettleReplay() {
  if (time4 > kReplaySeDeray && !seFlg) {
    SetNowLamps(LampOff);
    PlayOnce(replaySe);
    seFlg = true;
  }
  if (time4 > kResultDeray && payoutFlg) {
    SetReelLEDFlg(ReelSymbol::Replay);
    SetMachineLamps(LampBlueFlash);
    // Paid directly rather than through PayPrize, so a replay draws no gem.
    if (Payout* prizes = Prizes()) prizes->CoinPayout(payout);
    BookGame();
    payoutFlg = false;
  }
}

void ReelController::SettleSmallWin() {
  if (time4 > kResultDeray && !seFlg) {
    SetNowLamps(LampOff);
    SchedulePayoutSounds(payout);
    seFlg = true;
    // Takes back the raised pitch LeverOn set for a cherry role.
    if (IsCherryRole(roleFlg) && audioSource != nullptr) audioSource->pitch = pitchDef;
  }
  if (time4 > kResultDeray && payoutFlg) {
    int symbol = ReelSymbol::Bell;
    int machine = LampYellowFlash;
    if (roleFlg == RoleCode::WaterM || roleFlg == RoleCode::WaterM1) {
      symbol = ReelSymbol::WaterMelon;
      machine = LampGreenFlash;
    } else if (IsCherryRole(roleFlg)) {
      symbol = ReelSymbol::Cherry;
      machine = LampRedFlash;
    }
    SetReelLEDFlg(symbol);
    SetMachineLamps(machine);
    // Red and green each have one chance in the number passed: 1 in 10 for a bell, 1 in 3 for a
    // fruit.
    PayPrize(roleFlg == RoleCode::Bell ? 10 : 3);
    BookGame();
    payoutFlg = false;
  }
  // The flag was armed in LeverOn, so for a fruit this runs only if the game was played inside a
  // bonus, and once.
  if (roleFlg != RoleCode::Bell && time4 > kFruitBonusGamesDeray && bonusGameCountFlg) {
    const bool second = roleFlg == RoleCode::WaterM1 || roleFlg == RoleCode::Cherries1;
    // The second melon and cherry roles add 4 to 10 games, the first ones 1 to 5.
    const int n = second ? GetRandom().Range(4, 10) : GetRandom().Range(1, 5);
    GameController* lottery = Lottery();
    lottery->AddBonusGameCount(n);
    lottery->OnStarSeParticle();
    // Takes the same n as the lottery, so that display and count rise together.
    if (DisplayController* display = Display()) display->AddDisplayCount(n);
    bonusGameCountFlg = false;
  }
}

// The steps do not stand in the order they happen: fanfare at 0.5 s, bonus games at 2 s, payout
// sounds at 7.5 s, prize at 8.5 s. type (1 bar, 2 seven, 3 second seven) selects the picture, the
// scheduled operation, the record and the bonus length.
void ReelController::SettleBonus() {
  GameController* lottery = Lottery();
  const int type = roleFlg == RoleCode::Bar ? 1 : roleFlg == RoleCode::Seven ? 2 : 3;
  if (time4 > kResultDeray && !bonusSeFlg) {
    if (audioSource != nullptr) audioSource->pitch = roleFlg == RoleCode::Bar ? kBarBonusPitch : pitchDef;
    PlayOnce(roleFlg == RoleCode::Bar ? regularBonusSe : bigBonusSe);
    SetReelLEDFlg(roleFlg == RoleCode::Bar ? ReelSymbol::Bar : ReelSymbol::Seven);
    SetMachineLamps(LampRainbow);
    // The cabinet screen shows the role's picture: 0 bar, 1 seven, 2 second seven.
    if (ScreenController* screen = Screen()) screen->OnScreenEvent(type - 1, kRolePictureProduction);
    bonusSeFlg = true;
  }
  if (time4 > kBonusPayoutSeDeray && !seFlg) {
    SetNowLamps(LampOff);
    // Ends the fanfare's pitch before the payout sounds start.
    if (audioSource != nullptr) audioSource->pitch = pitchDef;
    // Integer division: a payout of 100 gives 25 sounds, the last 4.8 s after the first. Below 4
    // it gives 0, and one sound is still played.
    SchedulePayoutSounds(payout / 4);
    seFlg = true;
  }
  if (time4 > kBonusPayoutDeray && payoutFlg) {
    PayPrize(3);
    BookGame();
    Schedule("BonusType" + std::to_string(type) + "ToDataPanel", kBonusToDataPanelDeray);
    if (DataManagement* records = Records()) records->AddBonusGame(type);
    payoutFlg = false;
  }
  if (time4 > kBonusEntryDeray && bonusGameCountFlg) {
    const int length = type == 1   ? lottery->barBonusGame
                       : type == 2 ? lottery->sevenBonusGame
                                   : lottery->seven1BonusGame;
    DisplayController* display = Display();
    // Zero is inside a bonus as well: LeverOn has already deducted the current game, so a bonus
    // won in the last bonus game extends the running one.
    if (lottery->GetBonusGameCount() >= 0) {
      lottery->AddBonusGameCount(length);
      if (display != nullptr) display->AddDisplayCount(length);
    } else {
      // Between bonuses the count rests at -1, so one more makes it exactly the bonus length.
      lottery->AddBonusGameCount(length + 1);
      if (display != nullptr) display->SetDisplayCount(lottery->GetBonusGameCount());
    }
    bonusGameCountFlg = false;
  }
}

// Plays the first sound at once and schedules the rest: a count of 3 sounds now, at 0.2 s and at
// 0.4 s.
void ReelController::SchedulePayoutSounds(int inCount) {
  PlayOnce(payoutSe);
  for (int i = 1; i <= inCount - 1; ++i)
    Schedule("PayoutSe", kPayoutSeInterval * static_cast<float>(i));
}

// Sets the lamps for the wait between games and decides whether the next game may start. Since it
// runs every frame, productionFlg drops in the first frame in which the display is no longer
// adding games.
void ReelController::EndOfGame() {
  SetReelLEDFlg(0);
  const int bonusGames = Lottery()->GetBonusGameCount();
  SetMachineLamps(LampOff);
  if (bonusGames >= 1) SetMachineLamps(LampWhiteFlash);
  if (bonusGames >= 0) {
    // Inside a bonus the next game waits for the counter to finish adding games won by a fruit.
    const DisplayController* display = Display();
    // A bonus role does not wait for the counter, and without a display there is nothing to wait
    // for.
    productionFlg = !IsBonusRole(roleFlg) && display != nullptr && display->GetAddDisplayCountFlg();
  }
  if (ChanceFlg()) SetMachineLamps(LampWhiteFlash);
  if (bonusGames < 0) productionFlg = false;
}

void ReelController::SetReelLEDFlg(int inPattern) {
  velmora::LEDControll* leds = Leds();
  const auto lamps = ReelLampsFor(GetWindow(), inPattern);
  // Without a lamp pattern for this window and symbol, the lamps keep their last state.
  if (leds == nullptr || !lamps) return;
  const std::array<int, 9>& l = *lamps;
  leds->SetReelLEDState(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8]);
}

void ReelController::SetNowLamps(int inCode) {
  if (velmora::LEDControll* leds = Leds()) leds->SetLEDNowState(inCode);
}

void ReelController::SetMachineLamps(int inCode) {
  if (velmora::LEDControll* leds = Leds()) leds->SetMachineLEDState(inCode);
}

bool ReelController::ChanceFlg() const {
  const DisplayController* display = Display();
  return display != nullptr && display->GetChanceFlg();
}

// Payout launches two coins per unit, so a payout of 8 puts 16 coins on the field. CoinPayout
// replaces what is pending, so this must run once per game, which payoutFlg ensures in the
// callers.
void ReelController::PayPrize(int inGemOdds) {
  Payout* prizes = Prizes();
  if (prizes != nullptr) prizes->CoinPayout(payout);
  // The gem is drawn whether or not a spawner listens, so a game's draws never depend on the scene.
  const int gem = GetRandom().Range(1, inGemOdds);
  if (prizes == nullptr) return;
  if (gem == 2) prizes->GreenGemPayout(1);
  if (gem == 1) prizes->RedGemPayout(1);
}

// Adds one game to the panel on each call, so callers must clear payoutFlg in the same step.
void ReelController::BookGame() {
  if (DataDisplay* panel = DataPanel()) panel->GameAdd();
}

void ReelController::PayoutSe() {
  PlayOnce(payoutSe);
}

// Schedule is given only a name and a delay, so each bonus type has its own operation without
// arguments.
void ReelController::BonusType1ToDataPanel() {
  if (DataDisplay* panel = DataPanel()) panel->BonusAdd(1);
}

void ReelController::BonusType2ToDataPanel() {
  if (DataDisplay* panel = DataPanel()) panel->BonusAdd(2);
}

void ReelController::BonusType3ToDataPanel() {
  if (DataDisplay* panel = DataPanel()) panel->BonusAdd(3);
}

void ReelController::PlayOnce(const ClipRef& inClip) {
  if (audioSource != nullptr) audioSource->PlayOneShot(inClip);
}

// The components must already be attached when OnCreate runs, because the pointers are not looked
// up again. Lottery and reels are asserted and later used unchecked; the others may stay null, and
// their users test for that.
void ReelController::FindLinks() {
  Object* reelObjects[3] = {reel1Obj, reel2Obj, reel3Obj};
  for (size_t i = 0; i < 3; ++i) {
    links.reels[i] = reelObjects[i] != nullptr ? reelObjects[i]->GetComponent<UVScroll>() : nullptr;
    VELMORA_ASSERT(links.reels[i] != nullptr,
                   "ReelController needs reel1Obj, reel2Obj and reel3Obj, each carrying a UVScroll");
  }
  VELMORA_ASSERT(gameControllObj != nullptr && gameControllObj->GetComponent<GameController>() != nullptr,
                 "ReelController.gameControllObj must carry the GameController");
  links.lottery = gameControllObj->GetComponent<GameController>();
  links.leds = gameControllObj->GetComponent<velmora::LEDControll>();
  links.display = gameControllObj->GetComponent<DisplayController>();
  links.dataPanel = gameControllObj->GetComponent<DataDisplay>();
  links.records = gameControllObj->GetComponent<DataManagement>();
  links.prizes = gameControllObj->GetComponent<Payout>();
  links.wall = gameControllObj->GetComponent<MovingWall>();
  links.screen = gameControllObj->GetComponent<ScreenController>();
}

}  // namespace velmora
