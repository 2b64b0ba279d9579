#pragma once

#include <array>
#include <span>

#include "lottery/LotteryTable.h"
#include "platform/Component.h"
#include "platform/Scene.h"

namespace velmora {

class ReelController;
class DisplayController;
class MovingWall;
class LEDControll;

/// The slot lottery: draws a number for every start-hole entry, keeps the queue of ten reservations with
/// their lamps, plays the head of the queue on the reels, and runs the chance zone, the pending-bonus
/// countdown and the bonus-game count. The lottery table is the public settings it inherits.
class GameController : public Component, public LotteryTable {
 public:
  static constexpr int ReservationAmountMax = 10;
  static constexpr int kNowLamp = 10;  ///< lamp index of the now lamp for the effects

  GameController();

  void OnCreate() override;
  void OnFrame() override;

  /// A piece passed the start hole (1 coin, 2 green gem, 3 red gem): files a reservation or starts a game.
  void AddReservation(int objType);

  /// A red or star effect with its sound at reservation lamp i (0..9) or the now lamp (10).
  void OnRedSeParticle(int i);
  void OnStarSeParticle(int i);
  /// A star effect with the game-get sound at the reel window: bonus games were added.
  void OnStarSeParticle();
  void RedSe();
  void RainbowSe();
  void GameGetSe();

  void AddGameCount();
  void AddBonusGameCount(int addCount);
  void SubBonusGameCount(int subCount);
  void SetBonusGameCount(int setCount);
  int GetBonusGameCount() const { return bonusGameCount; }
  void SetChanceCount(int count);
  void SetBonusFlgCount(int count);
  int GetBonusFlgCount() const { return bonusFlgCount; }

  int GetDenominator() const { return denominator; }
  int GetReplayNumerator() const { return replay; }
  int GetBellNumerator() const { return bell; }
  int GetWaterMNumerator() const { return waterM; }
  int GetCherriesNumerator() const { return cherries; }
  int GetWaterM1Numerator() const { return waterM1; }
  int GetCherries1Numerator() const { return cherries1; }
  int GetBarNumerator() const { return bar; }
  int GetSevenNumerator() const { return seven; }
  int GetSeven1Numerator() const { return seven1; }
  int GetReplayPayout() const { return replayPayout; }
  int GetBellPayout() const { return bellPayout; }
  int GetWaterMPayout() const { return waterMPayout; }
  int GetWaterM1Payout() const { return waterM1Payout; }
  int GetCherriesPayout() const { return cherriesPayout; }
  int GetCherries1Payout() const { return cherries1Payout; }
  int GetBarPayout() const { return barPayout; }
  int GetSevenPayout() const { return sevenPayout; }
  int GetSeven1Payout() const { return seven1Payout; }
  int GetWaterMChanceP() const { return waterMChanceP; }
  int GetCherriesChanceP() const { return cherriesChanceP; }
  int GetWaterM1ChanceP() const { return waterM1ChanceP; }
  int GetCherries1ChanceP() const { return cherries1ChanceP; }
  int GetWaterMBonusP() const { return waterMBonusP; }
  int GetCherriesBonusP() const { return cherriesBonusP; }
  int GetWaterM1BonusP() const { return waterM1BonusP; }
  int GetCherries1BonusP() const { return cherries1BonusP; }
  /// The chance-zone count bounds (game counts, not percentages).
  int GetChanceGameMaxP() const { return chanceGameMax; }
  int GetChanceGameMinP() const { return chanceGameMin; }
  int GetBarBonusGame() const { return barBonusGame; }
  int GetSevenBonusGame() const { return sevenBonusGame; }
  int GetSeven1BonusGame() const { return seven1BonusGame; }

  // The queue and the game-flow counters as they stand, for the panels and tests.
  int GetReservation(int inSlot) const { return reservationAmount[inSlot]; }
  int GetReservationLED(int inSlot) const { return LED[inSlot]; }
  int GetLEDNow() const { return LEDNow; }
  int GetGameCount() const { return gameCount; }
  int GetChanceCount() const { return chanceCount; }
  int GetChanceDisplayDelay() const { return chanceDisplayDelay; }

  // Scene references.
  Object* gameCountText = nullptr;   ///< text that shows the games played
  Object* gameController = nullptr;  ///< object whose counter display receives the chance flag
  Object* LEDControll = nullptr;     ///< object of the LED controller
  TemplateRef redParticleTemplate;   ///< effect at a lamp whose hint turned red
  TemplateRef starParticleTemplate;  ///< effect at a lamp whose hint turned rainbow, and at bonus games won
  ClipRef redSe;
  ClipRef rainbowSe;
  ClipRef chanceSe;
  ClipRef gameGetSe;

 private:
  /// Plays the head of the queue and moves the queue forward.
  void Reserved();

  // Shared steps of a game start.
  void GameStartDecrement();
  void BonusRoll(int inBonusP);
  void ChanceZoneStart();
  void CounterDisplayRefresh();
  void CloseStart();

  int RunLadder(std::span<const LadderStep> inLadder, int inLamp);
  int RunStepUp(const NowStepUp& inStepUp, int inLamp, int inIndex);
  void FireEffect(LampEffect inEffect, int inIndex);
  void StartImmediately(int inObjType, int inNumber);
  void StartQueued(int inHead);
  void StartReels(int inRole, float inEndDeray, int inPayout);
  void Play(const ClipRef& inClip);

  void SpawnEffect(const TemplateRef& inTemplate, Vec3 inPosition);

  std::array<int, ReservationAmountMax> reservationAmount{};
  std::array<int, ReservationAmountMax> LED{};
  int LEDNow = 0;

  int gameCount = 0;
  int chanceCount = 0;
  int chanceDisplayDelay = -1;
  int bonusFlgCount = 0;
  int bonusGameCount = -1;

  SoundSource* audioSource = nullptr;

  // Collaborators, looked up once at creation; null when the scene has none.
  ReelController* reels = nullptr;
  DisplayController* ownDisplay = nullptr;     ///< on this object: the bonus-game count
  DisplayController* chanceDisplay = nullptr;  ///< on `gameController`: the chance label
  MovingWall* movingWall = nullptr;
  velmora::LEDControll* leds = nullptr;
};

}  // namespace velmora
