/*
 * Turns a count into digit pieces and animates them through two state machines that share one
 * scale and the same three slots. SetDisplayCount and AddDisplayCount only record numbers and
 * states; the drawing happens in OnFrame, which runs the count change first and an addition only
 * while nextGameFlg is 2. The num fields hold the newest count and the numMemory fields the one
 * being shown, so an old count can shrink away after its successor has arrived. ShowTarget copies
 * the first set to the second when a phase ends.
 */
#include "cabinet/DisplayController.h"

#include <algorithm>

#include "cabinet/CharGroup.h"
#include "platform/Assert.h"

namespace velmora {
namespace {

constexpr size_t kSign = 10;  ///< the entry after the ten digits of the hundreds and tens slots

// Only the last three digits survive: 1234 splits into 2, 3 and 4. A negative count can give a
// negative digit, but OnFrame clears the count before a slot looks it up.
int Hundreds(int inValue) {
  return (inValue / 100) % 10;
}
int Tens(int inValue) {
  return (inValue / 10) % 10;
}
int Ones(int inValue) {
  return inValue % 10;
}

}  // namespace

const DisplayController::Pieces& DisplayController::PiecesOf(const Object* inCharacter) {
  VELMORA_ASSERT(inCharacter, "set every label and character object of the counter display");
  const CharGroup* group = inCharacter->GetComponent<CharGroup>();
  VELMORA_ASSERT(group, "every character of the counter display needs a CharGroup");
  return group->GetCharGroup();
}

// The fill methods run again on each animated frame, so the pointer comparison matters: a digit
// that stays in its slot must not be collapsed first. Passing null empties the slot.
void DisplayController::Occupy(const Pieces*& ioSlot, const Pieces* inPieces) {
  if (ioSlot && ioSlot != inPieces) ScaleCharGroup(*ioSlot, 0.0f);
  ioSlot = inPieces;
}

const DisplayController::Pieces* DisplayController::Digit(const std::vector<Object*>& inSlot,
                                                          int inDigit) const {
  VELMORA_ASSERT(inDigit >= 0 && static_cast<size_t>(inDigit) < inSlot.size(),
                 "a digit slot needs digits 0 to 9");
  return &PiecesOf(inSlot[static_cast<size_t>(inDigit)]);
}

// Leading zeros are left out: 7 fills one slot, 40 two and 105 three. A count of 0 fills none,
// which leaves the place to the last-game label.
void DisplayController::FillShown(int inHundreds, int inTens, int inOnes) {
  const bool hundreds = inHundreds >= 1;
  const bool tens = hundreds || inTens >= 1;
  Occupy(charGroup100, hundreds ? Digit(num100Obj, inHundreds) : nullptr);
  Occupy(charGroup10, tens ? Digit(num10Obj, inTens) : nullptr);
  Occupy(charGroup1, tens || inOnes != 0 ? Digit(num1Obj, inOnes) : nullptr);
}

// Reads the newest count, not the remembered one, so digits can be swapped while they grow. Unlike
// in FillShown the ones slot is filled even for 0.
void DisplayController::FillAppearing() {
  // The tens digit follows a hundreds digit even when it is 0, so that 105 grows in as 105 and not as "1 5".
  const bool hundreds = num100 >= 1;
  Occupy(charGroup100, hundreds ? Digit(num100Obj, num100) : nullptr);
  Occupy(charGroup10, hundreds || num10 >= 1 ? Digit(num10Obj, num10) : nullptr);
  Occupy(charGroup1, Digit(num1Obj, num1));
}

// The sign goes just left of the number: +5 puts it in the tens slot, +25 in the hundreds slot.
// From 100 on the digits need all three slots and no sign is shown.
void DisplayController::FillAdded() {
  const Pieces* hundreds = nullptr;
  if (addNum >= 100) {
    hundreds = Digit(num100Obj, addNum100);
  } else if (addNum >= 10) {
    hundreds = &PiecesOf(num100Obj.at(kSign));
  }
  Occupy(charGroup100, hundreds);
  Occupy(charGroup10, addNum >= 10 ? Digit(num10Obj, addNum10) : &PiecesOf(num10Obj.at(kSign)));
  Occupy(charGroup1, Digit(num1Obj, addNum1));
}

void DisplayController::ScaleSlots() const {
  for (const Pieces* slot : {charGroup100, charGroup10, charGroup1}) {
    if (slot) ScaleCharGroup(*slot, scale);
  }
}

void DisplayController::ScaleLabel(Object* inLabel, const Pieces*& outPieces, float inScale) {
  outPieces = &PiecesOf(inLabel);
  ScaleCharGroup(*outPieces, inScale);
}

void DisplayController::ShowTarget() {
  numMemory = numNow;
  numMemory100 = num100;
  numMemory10 = num10;
  numMemory1 = num1;
}

// Adds to the count the addition started from: 95 on show plus 10 gives 105, split into 1, 0 and
// 5.
void DisplayController::TakeTotal() {
  numNow = numMemory + addNum;
  num100 = Hundreds(numNow);
  num10 = Tens(numNow);
  num1 = Ones(numNow);
  ShowTarget();
}

// The scale is left alone, so a count change that interrupts an addition carries on from the size
// already reached.
void DisplayController::CancelAddition() {
  addNumFlg = -1;
  addNum = -1;
  addNum100 = -1;
  addNum10 = -1;
  addNum1 = -1;
}

void DisplayController::SetDisplayCount(int num) {
  // The count handed in already holds any games being added, so an addition still on its way is dropped.
  if (addNumFlg != -1) CancelAddition();
  switch (nextGameFlg) {
    case -1:
      nextGameFlg = 1;
      break;
    case 2:
      nextGameFlg = 4;
      break;
    // A count arriving mid-change takes over the change where it stands: an appearing count keeps growing
    // with the new digits, a leaving one keeps shrinking, and an entering one turns round and leaves.
    case 5:
      nextGameFlg = 4;
      break;
    default:
      break;
  }
  numNow = num;
  num100 = Hundreds(num);
  num10 = Tens(num);
  num1 = Ones(num);
}

void DisplayController::AddDisplayCount(int num) {
  if (num < 1) return;
  addNumFlg = 1;
  addNum = num;
  addNum100 = Hundreds(num);
  addNum10 = Tens(num);
  addNum1 = Ones(num);
  waitTime = 0.0f;
}

void DisplayController::OnFrame() {
  const float dt = GetFrameTime();
  if (numNow < 0) {
    num100 = num10 = num1 = numNow = -1;
    numMemory100 = numMemory10 = numMemory1 = numMemory = -1;
    nextGameFlg = -1;
    CancelAddition();
    Occupy(charGroup100, nullptr);
    Occupy(charGroup10, nullptr);
    Occupy(charGroup1, nullptr);
  } else {
    // The count change runs first even with an addition waiting: the addition starts once the count is
    // steady.
    CountChange(dt);
    if (nextGameFlg == 2) AddAnimation(dt);
  }

  // The digits are already gone here; the scale falls by 1 a second, and a count set meanwhile
  // grows on from wherever it stands.
  if (nextGameFlg == -1) {
    scale = std::max(scale - dt, 0.0f);
    ScaleLabel(bonusGameObj, charGroupBG, scale);
    ScaleLabel(lastObj, charGroupLast, scale);
  }

  chanceScale = chanceFlg ? std::min(chanceScale + 2.0f * dt, 1.0f) : std::max(chanceScale - 2.0f * dt, 0.0f);
  ScaleLabel(chanceObj, charGroupChance, chanceScale);
}

void DisplayController::CountChange(float inFrameTime) {
  if (nextGameFlg == 1) {
    scale = std::min(scale + 2.0f * inFrameTime, 1.0f);
    ScaleLabel(bonusGameObj, charGroupBG, scale);
    FillAppearing();
    ScaleSlots();
    if (scale >= 1.0f) {
      nextGameFlg = 2;
      ShowTarget();
    }
  }
  // Leaving and entering take a second each, twice as long as the first appearance. When the old
  // count reaches 0, ShowTarget brings in the new digits and the next test makes their first
  // growth step in the same frame.
  if (nextGameFlg == 4) {
    scale = std::max(scale - inFrameTime, 0.0f);
    FillShown(numMemory100, numMemory10, numMemory1);
    ScaleSlots();
    if (numMemory == 0) ScaleLabel(lastObj, charGroupLast, scale);
    if (scale <= 0.0f) {
      nextGameFlg = 5;
      ShowTarget();
    }
  }
  if (nextGameFlg == 5) {
    scale = std::min(scale + inFrameTime, 1.0f);
    FillShown(numMemory100, numMemory10, numMemory1);
    ScaleSlots();
    if (numMemory == 0) ScaleLabel(lastObj, charGroupLast, scale);
    if (scale >= 1.0f) {
      nextGameFlg = 2;
      ShowTarget();
    }
  }
}

// From full size the phases take about five seconds: 1 out, 1 in, 0.5 held and 1 out, 0.5 empty
// and 1 in.
void DisplayController::AddAnimation(float inFrameTime) {
  if (addNumFlg == 1) {
    scale = std::max(scale - inFrameTime, 0.0f);
    FillShown(numMemory100, numMemory10, numMemory1);
    ScaleSlots();
    if (numMemory == 0) ScaleLabel(lastObj, charGroupLast, scale);
    if (scale <= 0.0f) addNumFlg = 2;
  }
  if (addNumFlg == 2) {
    scale = std::min(scale + inFrameTime, 1.0f);
    FillAdded();
    ScaleSlots();
    if (scale >= 1.0f) addNumFlg = 3;
  }
  if (addNumFlg == 3) {
    waitTime += inFrameTime;
    // The wait is not reset on passing 0.5, so the shrinking continues on the following frames;
    // the reset at scale 0 starts the gap of phase 4.
    if (waitTime >= 0.5f) {
      scale = std::max(scale - inFrameTime, 0.0f);
      ScaleSlots();
      if (scale <= 0.0f) {
        waitTime = 0.0f;
        addNumFlg = 4;
        TakeTotal();
      }
    }
  }
  if (addNumFlg == 4) {
    waitTime += inFrameTime;
    if (waitTime >= 0.5f) {
      scale = std::min(scale + inFrameTime, 1.0f);
      FillShown(numMemory100, numMemory10, numMemory1);
      ScaleSlots();
      if (scale >= 1.0f) CancelAddition();
    }
  }
}

}  // namespace velmora
