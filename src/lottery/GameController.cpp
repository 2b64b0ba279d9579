/*
 * Runs the lottery behind the reels: coins and gems become drawn numbers, and the band a number
 * falls in decides the role and payout of a game. AddReservation queues numbers while the reels
 * run and otherwise starts a game at once; OnFrame starts the queue's head through Reserved when
 * the reels are idle. Both paths count down bonusFlgCount, chanceCount and chanceDisplayDelay
 * before they choose a role, and both end in CloseStart. A negative counter means that nothing is
 * pending or running; a 0 in reservationAmount marks an empty slot.
 */
#include "lottery/GameController.h"

#include <climits>
#include <string>

#include "cabinet/DisplayController.h"
#include "cabinet/LEDControll.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Ui.h"
#include "playfield/MovingWall.h"
#include "reels/ReelController.h"

namespace velmora {

namespace {

constexpr float kReelDeray = 2.0f;  // every game stops its reels 2 s apart
constexpr Vec3 kReelWindowOffset{0.0f, 7.5f, 3.85f};
constexpr float kLampEffectLift = 0.05f;  // effects sit just in front of their lamp
constexpr float kEffectSeDeray = 0.5f;    ///< s from a lamp or reel-window effect to its sound

// The countdowns fall once per game start for as long as the scene lives; stop them at the bottom of the
// range rather than overflow (every value below 0 means the same).
void CountDown(int& ioCounter) {
  if (ioCounter > INT_MIN) --ioCounter;
}

bool OneIn(Random& inRandom, int inOdds) {
  return inRandom.Range(1, inOdds) == 1;
}

}  // namespace

// Schedule is called with these same names, so a name changed here must change there too.
GameController::GameController() {
  RegisterOperation("RedSe", [this] { RedSe(); });
  RegisterOperation("RainbowSe", [this] { RainbowSe(); });
  RegisterOperation("GameGetSe", [this] { GameGetSe(); });
}

void GameController::OnCreate() {
  GetApp().KeepScreenAwake();
  reservationAmount.fill(0);
  LED.fill(LampOff);
  audioSource = GetObject().GetSoundSource();
  reels = GetComponent<ReelController>();
  ownDisplay = GetComponent<DisplayController>();
  chanceDisplay = gameController != nullptr ? gameController->GetComponent<DisplayController>() : nullptr;
  movingWall = GetComponent<MovingWall>();
  // The member LEDControll hides the class of the same name, hence the qualified type.
  leds = LEDControll != nullptr ? LEDControll->GetComponent<velmora::LEDControll>() : nullptr;
}

void GameController::OnFrame() {
  SetText(gameCountText, std::to_string(gameCount));
  // Reserved needs a filled head and standing reels; StartReels relies on the null check made
  // here.
  if (reservationAmount[0] != 0 && reels != nullptr && !reels->GetProductionFlg()) {
    Reserved();
  } else {
    for (int i = 0; i < ReservationAmountMax; ++i) {
      if (reservationAmount[i] == 0) LED[i] = LampOff;
    }
  }
  if (leds != nullptr)
    leds->SetLEDState(LED[0], LED[1], LED[2], LED[3], LED[4], LED[5], LED[6], LED[7], LED[8], LED[9]);
}

// Queues the object if the reels run and the last slot is empty. With a full queue it adds
// nothing: the block is skipped and the filled head causes the return below.
void GameController::AddReservation(int objType) {
  Random& random = GetRandom();
  const int n = random.Range(1, denominator);
  if (reservationAmount[0] == 0) GameStartDecrement();
  const bool running = reels != nullptr && reels->GetProductionFlg();

  if (reservationAmount[ReservationAmountMax - 1] == 0 && running) {
    // Filled slots have no gaps, because Reserved shifts them down. The search ends at the latest
    // at the last slot, just found empty.
    int i = 0;
    while (reservationAmount[i] != 0)
      ++i;
    switch (objType) {
      case ObjectType::Coin: {
        reservationAmount[i] = n;
        const Preview preview = PreviewOf(*this, n);
        if (preview.pendingBonus) bonusFlgCount = random.Range(3, 6);
        LED[i] = preview.lamp;
        if (preview.red) OnRedSeParticle(i);
        if (preview.star) OnStarSeParticle(i);
        break;
      }
      case ObjectType::GreenGem:
        // Picks between the two bands in proportion to their widths: with widths 30 and 10, draws
        // 31 to 40 choose WaterM1, one in four. The second draw then picks a number inside the
        // band, which begins at BandLow + 1.
        if (random.Range(1, waterM + waterM1) > waterM) {
          reservationAmount[i] = BandLow(*this, Band::WaterM1) + random.Range(1, waterM1);
        } else {
          reservationAmount[i] = BandLow(*this, Band::WaterM) + random.Range(1, waterM);
        }
        LED[i] = LampGreenFlash;
        break;
      case ObjectType::RedGem:
        if (random.Range(1, cherries + cherries1) > cherries) {
          reservationAmount[i] = BandLow(*this, Band::Cherries1) + random.Range(1, cherries1);
        } else {
          reservationAmount[i] = BandLow(*this, Band::Cherries) + random.Range(1, cherries);
        }
        LED[i] = LampRedFlash;
        OnRedSeParticle(i);
        break;
      default:
        break;
    }
  }

  // An immediate start needs an empty queue, so it cannot overtake a waiting number, and existing
  // reels, which StartReels uses unchecked.
  if (reservationAmount[0] != 0 || running || reels == nullptr) return;
  StartImmediately(objType, n);
}

// A coin plays the number passed in; a gem replaces it with one from its own two bands.
void GameController::StartImmediately(int inObjType, int inNumber) {
  Random& random = GetRandom();
  int n = inNumber;
  if (inObjType == ObjectType::RedGem || inObjType == ObjectType::GreenGem) {
    const bool red = inObjType == ObjectType::RedGem;
    const Band low = red ? Band::Cherries : Band::WaterM;
    const Band high = red ? Band::Cherries1 : Band::WaterM1;
    const Band band =
        random.Range(1, BandWidth(*this, low) + BandWidth(*this, high)) > BandWidth(*this, low) ? high : low;
    const int x = random.Range(1, BandWidth(*this, band));
    n = BandLow(*this, band) + x;
    // Rolled before the chance draw below, so a zone opened by that draw does not count for this
    // roll.
    BonusRoll(BonusPercentOf(*this, band));
    // Integer division rounds down: width 30 at 15 percent gives 450 / 100 = 4, and x from 1 to 3
    // opens the zone.
    const int t = BandWidth(*this, band) * ChancePercentOf(*this, band) / 100;
    // A gem's own chance draw starts the zone directly: no announcement delay, even during bonus games.
    if (x < t) chanceCount = random.Range(chanceGameMin + 1, chanceGameMax);
  }

  // A pending bonus is due when its countdown stands at exactly 0. The drawn number is then
  // ignored and a new one is taken from the bar, seven and seven1 widths above BandLow(Bar).
  if (bonusFlgCount == 0) {
    const int s = BandLow(*this, Band::Bar);
    const int m = random.Range(s + 1, s + bar + seven + seven1);
    LEDNow = RunLadder(BonusLadder(), LEDNow);
    const int role = RoleOfBand(BandOf(*this, m));
    StartReels(role, ImmediateEndDeray(role), PayoutOf(*this, role));
  } else {
    const Band band = BandOf(*this, n);
    if (band == Band::Above) {
      LEDNow = LampWhite;
      // A near miss is possible only while a bonus is pending, and then for half of the losing
      // numbers.
      if (bonusFlgCount > 0 && OneIn(random, 2)) {
        LEDNow = RunLadder(NearMissLadder(), LEDNow);
        StartReels(RoleCode::NearMiss, ImmediateEndDeray(RoleCode::NearMiss), 0);
      } else {
        StartReels(RoleCode::Lose, ImmediateEndDeray(RoleCode::Lose), 0);
      }
    } else {
      LEDNow = RunLadder(ImmediateLadder(band), LampWhite);
      const int role = RoleOfBand(band);
      StartReels(role, ImmediateEndDeray(role), PayoutOf(*this, role));
      // This single number arms a bonus even outside a chance zone, where BonusRoll would do
      // nothing.
      if (band == Band::Bell && n == replay + 1) bonusFlgCount = random.Range(3, 6);
      if (IsFruitBand(band)) {
        BonusRoll(BonusPercentOf(*this, band));
        if (ChanceTest(*this, n)) ChanceZoneStart();
      }
    }
  }
  CloseStart();
}

void GameController::Reserved() {
  const int h = reservationAmount[0];
  GameStartDecrement();
  GetLog().Write("bonusFlgCount = " + std::to_string(bonusFlgCount));
  GetLog().Write("chanceCount = " + std::to_string(chanceCount));
  GetLog().Write("bonusGameCount = " + std::to_string(bonusGameCount));

  // Tests for exactly 0 because the next countdown makes the delay negative; a test for 0 or less
  // would repeat the announcement at later games.
  if (chanceDisplayDelay == 0) {
    if (leds != nullptr) leds->SetMachineLEDState(LampWhiteFlash);
    if (chanceDisplay != nullptr) chanceDisplay->SetChanceZoneDisplay(true);
    Play(chanceSe);
  } else if (chanceCount < 0) {
    if (bonusGameCount < 0 && leds != nullptr) leds->SetMachineLEDState(LampOff);
    if (chanceDisplay != nullptr) chanceDisplay->SetChanceZoneDisplay(false);
  }

  // Takes the head's lamp before the shift below overwrites LED[0].
  LEDNow = RunStepUp(QueuedNowStepUp(BandOf(*this, h), h), LED[0], kNowLamp);

  if (bonusFlgCount != 0) {
    StartQueued(h);
  } else {
    const int s = BandLow(*this, Band::Bar);
    const int m = GetRandom().Range(s + 1, s + bar + seven + seven1);
    const int role = RoleOfBand(BandOf(*this, m));
    StartReels(role, QueuedEndDeray(role), PayoutOf(*this, role));
    // A bonus ends the chance zone, so BonusRoll stays without effect until a new one starts.
    chanceCount = -1;
  }
  CloseStart();

  // Number and lamp move down together. The lamp is copied first because RunStepUp compares it
  // with the colour each step starts from.
  for (int i = 0; i < ReservationAmountMax - 1; ++i) {
    reservationAmount[i] = reservationAmount[i + 1];
    LED[i] = LED[i + 1];
    const int number = reservationAmount[i];
    LED[i] = RunStepUp(MovingStepUp(BandOf(*this, number), number, i), LED[i], i);
  }
  reservationAmount[ReservationAmountMax - 1] = 0;
  LED[ReservationAmountMax - 1] = LampOff;
}

// Plays a waiting number when no bonus is due. Unlike in StartImmediately, a losing number during
// bonus games becomes Bell or Replay, with even odds.
void GameController::StartQueued(int inHead) {
  const Band band = BandOf(*this, inHead);
  if (band != Band::Above) {
    const int role = RoleOfBand(band);
    StartReels(role, QueuedEndDeray(role), PayoutOf(*this, role));
    if (IsFruitBand(band)) {
      BonusRoll(BonusPercentOf(*this, band));
      if (ChanceTest(*this, inHead)) ChanceZoneStart();
    }
    return;
  }
  if (bonusGameCount < 0) {
    const bool nearMiss = bonusFlgCount >= 1 && OneIn(GetRandom(), 2);
    // A near miss uses the end delay of a plain loss.
    StartReels(nearMiss ? RoleCode::NearMiss : RoleCode::Lose, QueuedEndDeray(RoleCode::Lose), 0);
    return;
  }
  // Inside bonus games a losing number still pays something.
  const int role = GetRandom().Range(1, 2) == 2 ? RoleCode::Bell : RoleCode::Replay;
  StartReels(role, QueuedEndDeray(role), PayoutOf(*this, role));
}

void GameController::StartReels(int inRole, float inEndDeray, int inPayout) {
  reels->LeverOn(inRole, kReelDeray, kReelDeray, kReelDeray, inEndDeray, inPayout, LEDNow);
}

// The first rung that hits decides and later ones are not drawn. With odds 4 and then 2, the first
// hits in 1/4 of the calls, the second in 3/4 * 1/2 = 3/8, and in the remaining 3/8 the lamp
// stays.
int GameController::RunLadder(std::span<const LadderStep> inLadder, int inLamp) {
  for (const LadderStep& step : inLadder) {
    if (!OneIn(GetRandom(), step.odds)) continue;
    FireEffect(step.effect, kNowLamp);
    return step.to;
  }
  return inLamp;
}

// Steps are tried in table order on the lamp as changed so far, so one call can climb several
// steps. Two linked steps at odds 2 are both taken in one call out of four.
int GameController::RunStepUp(const NowStepUp& inStepUp, int inLamp, int inIndex) {
  int lamp = inLamp;
  for (const StepUp& step : inStepUp.steps) {
    if (lamp != step.from || !OneIn(GetRandom(), inStepUp.odds)) continue;
    lamp = step.to;
    FireEffect(step.effect, inIndex);
  }
  return lamp;
}

void GameController::FireEffect(LampEffect inEffect, int inIndex) {
  if (inEffect == LampEffect::Red) OnRedSeParticle(inIndex);
  if (inEffect == LampEffect::Star) OnStarSeParticle(inIndex);
}

void GameController::GameStartDecrement() {
  CountDown(bonusFlgCount);
  CountDown(chanceCount);
  CountDown(chanceDisplayDelay);
}

// Works only inside a chance zone. A percentage of 30 hits on draws 1 to 30. A hit while a bonus
// is already pending restarts its countdown at 3 to 6.
void GameController::BonusRoll(int inBonusP) {
  if (chanceCount < 0) return;
  if (inBonusP >= GetRandom().Range(1, 100)) bonusFlgCount = GetRandom().Range(3, 6);
}

void GameController::ChanceZoneStart() {
  if (bonusGameCount >= 0) return;
  // Only a new zone gets an announcement delay, so this test must come before chanceCount is set.
  // A running zone just has its length drawn again.
  if (chanceCount < 0) chanceDisplayDelay = GetRandom().Range(2, 5);
  chanceCount = GetRandom().Range(chanceGameMin + 1, chanceGameMax);
}

void GameController::CounterDisplayRefresh() {
  if (ownDisplay != nullptr) ownDisplay->SetDisplayCount(bonusGameCount);
}

void GameController::CloseStart() {
  CounterDisplayRefresh();
  // Keeps the idle value at -1, since AddBonusGameCount adds to whatever is there: 10 games added
  // to -1 give 9, but added to -5 only 5. A count of 0 still moves the wall.
  if (bonusGameCount < 0) bonusGameCount = -1;
  if (movingWall != nullptr) movingWall->SetMoveWallFlg(bonusGameCount >= 0);
}

void GameController::OnRedSeParticle(int i) {
  if (leds != nullptr) {
    SpawnEffect(redParticleTemplate,
                GetObject().GetWorldPosition() + leds->GetLEDPosition(i) - Vec3{0.0f, 0.0f, kLampEffectLift});
  }
  Schedule("RedSe", kEffectSeDeray);
}

// Plays its sound at once and again after the delay, while the red effect sounds only once,
// delayed.
void GameController::OnStarSeParticle(int i) {
  if (leds != nullptr) {
    SpawnEffect(starParticleTemplate,
                GetObject().GetWorldPosition() + leds->GetLEDPosition(i) - Vec3{0.0f, 0.0f, kLampEffectLift});
  }
  RainbowSe();
  Schedule("RainbowSe", kEffectSeDeray);
}

void GameController::OnStarSeParticle() {
  SpawnEffect(starParticleTemplate, GetObject().GetWorldPosition() + kReelWindowOffset);
  GameGetSe();
  Schedule("GameGetSe", kEffectSeDeray);
}

void GameController::SpawnEffect(const TemplateRef& inTemplate, Vec3 inPosition) {
  if (inTemplate) GetScene().Instantiate(*inTemplate, inPosition, kIdentityRotation);
}

void GameController::RedSe() {
  Play(redSe);
}

void GameController::RainbowSe() {
  Play(rainbowSe);
}

void GameController::GameGetSe() {
  Play(gameGetSe);
}

void GameController::Play(const ClipRef& inClip) {
  if (audioSource != nullptr) audioSource->PlayOneShot(inClip);
}

void GameController::AddGameCount() {
  if (gameCount < INT_MAX) ++gameCount;
}

void GameController::AddBonusGameCount(int addCount) {
  bonusGameCount += addCount;
}

void GameController::SubBonusGameCount(int subCount) {
  bonusGameCount -= subCount;
}

// Changes the number alone; display and wall follow at the next CloseStart.
void GameController::SetBonusGameCount(int setCount) {
  bonusGameCount = setCount;
}

void GameController::SetChanceCount(int count) {
  chanceCount = count;
}

// Games count down before they test for 0, so a 0 set here is already -1 at the next test.
void GameController::SetBonusFlgCount(int count) {
  bonusFlgCount = count;
}

}  // namespace velmora
