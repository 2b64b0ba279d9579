#pragma once

#include <vector>

#include "platform/Component.h"

namespace velmora {

/// The cabinet's three-digit counter of bonus games left, with its bonus-game, last-game and chance labels.
/// Every change is animated by scaling character pieces up from nothing or down to nothing.
class DisplayController : public Component {
 public:
  void OnFrame() override;

  /// A new count to show; a negative one hides the display on the next frame.
  void SetDisplayCount(int num);
  /// Shows `num` (1 or more) being added to the count on show, then the new total.
  void AddDisplayCount(int num);
  /// True while an addition is animating or waiting to.
  bool GetAddDisplayCountFlg() const { return addNumFlg != -1; }
  /// True unless the display is hidden.
  bool GetDisplayCountFlg() const { return nextGameFlg != -1; }
  void SetChanceZoneDisplay(bool inChanceFlg) { chanceFlg = inChanceFlg; }
  bool GetChanceFlg() const { return chanceFlg; }

  Object* bonusGameObj = nullptr;  ///< the bonus-game label (a CharGroup)
  Object* lastObj = nullptr;       ///< the last-game label, in place of the digits when the count is 0
  Object* chanceObj = nullptr;     ///< the chance label
  std::vector<Object*> num100Obj;  ///< digits 0..9 of the hundreds slot, then the sign
  std::vector<Object*> num10Obj;   ///< digits 0..9 of the tens slot, then the sign
  std::vector<Object*> num1Obj;    ///< digits 0..9 of the ones slot

 private:
  using Pieces = std::vector<Object*>;

  static const Pieces& PiecesOf(const Object* inCharacter);
  // Puts a character into a slot. A character leaving its slot is scaled to nothing, so that a count cut
  // short never leaves pieces standing.
  static void Occupy(const Pieces*& ioSlot, const Pieces* inPieces);
  const Pieces* Digit(const std::vector<Object*>& inSlot, int inDigit) const;
  void FillShown(int inHundreds, int inTens, int inOnes);
  void FillAppearing();
  void FillAdded();
  void ScaleSlots() const;
  void ScaleLabel(Object* inLabel, const Pieces*& outPieces, float inScale);
  void ShowTarget();
  void TakeTotal();
  void CancelAddition();

  void CountChange(float inFrameTime);
  void AddAnimation(float inFrameTime);

  const Pieces* charGroupBG = nullptr;
  const Pieces* charGroupLast = nullptr;
  const Pieces* charGroupChance = nullptr;
  const Pieces* charGroup100 = nullptr;
  const Pieces* charGroup10 = nullptr;
  const Pieces* charGroup1 = nullptr;

  int num100 = -1;
  int num10 = -1;
  int num1 = -1;
  int numNow = -1;
  int numMemory100 = -1;
  int numMemory10 = -1;
  int numMemory1 = -1;
  int numMemory = -1;
  int nextGameFlg = -1;  ///< -1 hidden, 1 appearing, 2 steady, 4 old count leaving, 5 new count entering
  int addNumFlg = -1;    ///< -1 idle, 1 count out, 2 added number in, 3 hold and out, 4 gap and total in
  int addNum = -1;
  int addNum100 = -1;
  int addNum10 = -1;
  int addNum1 = -1;
  float scale = 0.0f;     ///< 0..1, shared by whatever is animating
  float waitTime = 0.0f;  ///< seconds held in the add animation
  bool chanceFlg = false;
  float chanceScale = 0.0f;
};

}  // namespace velmora
