/*
 * Builds the lamps, the counter display and the screen of the cabinet, and adds the three
 * components that run them to the controller object. The components receive plain object pointers,
 * mostly in vectors, and the place in a vector is the contract: digit d is entry d of its slot,
 * reel lamps run row by row, role pictures follow the bonus kinds. Display bars start at zero
 * scale and screen pictures at zero alpha, so they stay unseen until something raises those
 * values. Smaller z is nearer the player, which decides what covers what.
 */
#include <array>
#include <string>
#include <string_view>

#include "cabinet/CharGroup.h"
#include "cabinet/DisplayController.h"
#include "cabinet/LEDControll.h"
#include "cabinet/ScreenController.h"
#include "content/CabinetLayout.h"
#include "content/Meshes.h"
#include "content/SceneBuilders.h"

namespace velmora {
namespace cabinet {
namespace {

// Lamps: unlit faces whose glow the LED controller paints.
constexpr Color kLampBody{0.12f, 0.12f, 0.14f, 1.0f};
// Reel lamps are built with this as their glow, whereas reservation and now lamps get a default
// Color and machine lamps none.
constexpr Color kReelLampColor{1.0f, 0.92f, 0.55f, 1.0f};
constexpr float kReservationLampSize = 0.3f;
constexpr float kNowLampSize = 0.4f;
constexpr float kMachineLampSize = 0.22f;
constexpr float kReelLampSize = 0.34f;  ///< fills the gap beside a cell

// Characters of the counter display: seven bars each, scaled about the character's (or label's) centre.
constexpr float kCharWidth = 0.24f;
// Measured between the centres of the top and bottom bars, as the bars are placed by their
// centres.
constexpr float kCharHeight = 0.44f;
constexpr float kBarThickness = 0.05f;
constexpr float kLetterPitch = 0.32f;
constexpr Color kDigitColor{1.0f, 0.4f, 0.12f, 1.0f};
constexpr Color kBonusColor{1.0f, 0.85f, 0.2f, 1.0f};
constexpr Color kLastColor{1.0f, 0.25f, 0.3f, 1.0f};
constexpr Color kChanceColor{1.0f, 0.35f, 0.9f, 1.0f};

// The screen.
constexpr Color kScreenBack{0.03f, 0.03f, 0.06f, 1.0f};
constexpr Color kOverlayColor{0.0f, 0.0f, 0.02f, 0.0f};  ///< starts clear; the productions darken it
constexpr Color kMaskColor{0.07f, 0.07f, 0.12f, 1.0f};
constexpr Color kRimColor{0.85f, 0.65f, 0.2f, 1.0f};
constexpr float kRimWidth = 0.06f;
constexpr Vec3 kRolePictureSize{1.8f, 1.2f, 1.0f};
constexpr Vec3 kRowPictureSize{3.0f, 1.0f, 1.0f};  ///< the second seven's row of three
constexpr Vec3 kEffectSize{2.4f, 2.4f, 1.0f};

// The seven bars a..g: top, upper right, lower right, bottom, lower left, upper left, middle.
enum Segment : unsigned { kA = 1, kB = 2, kC = 4, kD = 8, kE = 16, kF = 32, kG = 64 };
// Indexed by the digit itself, each entry a sum of segment bits: 4 is kF | kG | kB | kC = 32 + 64
// + 2 + 4 = 102.
constexpr std::array<unsigned, 10> kDigitBars = {
    kA | kB | kC | kD | kE | kF, kB | kC,           kA | kB | kG | kE | kD,
    kA | kB | kG | kC | kD,      kF | kG | kB | kC, kA | kF | kG | kC | kD,
    kA | kF | kG | kE | kD | kC, kA | kB | kC,      kA | kB | kC | kD | kE | kF | kG,
    kA | kB | kC | kD | kF | kG};

// Covers just the letters the labels below use, in whichever case seven bars can draw; 'S' has the
// same bars as the digit 5. Case matters: 'B' is not listed, so it returns 0 and leaves a blank
// place in the label. A new label text may need new cases here.
unsigned LetterBars(char inLetter) {
  switch (inLetter) {
    case 'A':
      return kA | kB | kC | kE | kF | kG;
    case 'b':
      return kF | kG | kE | kD | kC;
    case 'C':
      return kA | kD | kE | kF;
    case 'E':
      return kA | kD | kE | kF | kG;
    case 'H':
      return kB | kC | kE | kF | kG;
    case 'L':
      return kD | kE | kF;
    case 'n':
      return kC | kE | kG;
    case 'o':
      return kC | kD | kE | kG;
    case 'S':
      return kA | kF | kG | kC | kD;
    case 't':
      return kD | kE | kF | kG;
    case 'u':
      return kC | kD | kE;
    default:
      return 0;
  }
}

// Makes a material for this lamp alone instead of taking a shared one, so that its glow can be
// changed without touching its neighbours.
Object& FacingLamp(Scene& ioScene, const std::string& inName, Vec3 inPosition, float inSize, Color inGlow) {
  Object& lamp = ioScene.CreateObject(inName);
  lamp.SetLocalPosition(inPosition);
  // Discs lie along y: turned a quarter about x they face the player.
  lamp.SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), Vec3(1.0f, 0.0f, 0.0f)));
  lamp.SetLocalScale({inSize, inSize, inSize});
  // The body colour is the same dark grey for every lamp made here; what sets lamps apart is the
  // glow.
  lamp.SetRenderable(mesh::kDisc, MakeMaterial(kLampBody, inGlow));
  return lamp;
}

// One piece of a character: a pivot at the group's centre, scaled by the display, holding one bar at its
// place.
void AddPiece(Scene& ioScene, Object& ioGroup, CharGroup& ioChars, Vec3 inCentre, Vec3 inSize,
              const MaterialRef& inMaterial) {
  // The pivot stays at the group's origin and the bar carries the offset, so scaling the pivot
  // moves the bar outward from the character's centre as it grows. With the offset on the pivot,
  // the bar would swell in place instead.
  Object& pivot = ioScene.CreateObject("piece", &ioGroup);
  // Zero in x and y hides the piece until the pivot is scaled up; z stays 1 because the growth is
  // flat.
  pivot.SetLocalScale({0.0f, 0.0f, 1.0f});
  Object& bar = ioScene.CreateObject("bar", &pivot);
  bar.SetLocalPosition(inCentre);
  bar.SetLocalScale(inSize);
  bar.SetRenderable(mesh::kBox, inMaterial);
  // The group keeps the pivot, not the bar: scaling the bar itself would overwrite its thickness
  // and length.
  ioChars.charGroup.push_back(&pivot);
}

// Adds one piece for each bit set in inBars. inX shifts the whole character sideways inside the
// group, which lets a label put several letters into one CharGroup; a single digit passes 0.
void AddBars(Scene& ioScene, Object& ioGroup, CharGroup& ioChars, float inX, unsigned inBars,
             const MaterialRef& inMaterial) {
  const float w = kCharWidth * 0.5f;
  const float h = kCharHeight * 0.5f;
  const Vec3 across{kCharWidth, kBarThickness, kBarThickness};
  // An upright spans half the character, since two of them stacked make a side. With h = 0.22
  // their centres lie at +0.11 and -0.11, and the level bars at +0.22, 0 and -0.22.
  const Vec3 upright{kBarThickness, h, kBarThickness};
  const struct {
    unsigned bar;
    Vec3 centre;
    Vec3 size;
  } bars[] = {
      {kA, {inX, h, 0.0f}, across},
      {kB, {inX + w, h * 0.5f, 0.0f}, upright},
      {kC, {inX + w, -h * 0.5f, 0.0f}, upright},
      {kD, {inX, -h, 0.0f}, across},
      {kE, {inX - w, -h * 0.5f, 0.0f}, upright},
      {kF, {inX - w, h * 0.5f, 0.0f}, upright},
      {kG, {inX, 0.0f, 0.0f}, across},
  };
  // A mask of 0 adds nothing, so an unknown letter costs no objects.
  for (const auto& bar : bars) {
    if (inBars & bar.bar) AddPiece(ioScene, ioGroup, ioChars, bar.centre, bar.size, inMaterial);
  }
}

// The shared start of digits, signs and labels: an object without a shape of its own and an empty
// CharGroup that the caller must fill.
Object& DisplayCharacter(Scene& ioScene, const std::string& inName, Vec3 inPosition) {
  Object& character = ioScene.CreateObject(inName);
  character.SetLocalPosition(inPosition);
  character.AddComponent<CharGroup>();
  return character;
}

// inDigit must be 0 to 9, as it indexes the bar table without a check.
Object& Digit(Scene& ioScene, const std::string& inName, Vec3 inPosition, int inDigit,
              const MaterialRef& inMaterial) {
  Object& character = DisplayCharacter(ioScene, inName, inPosition);
  AddBars(ioScene, character, *character.GetComponent<CharGroup>(), 0.0f,
          kDigitBars[static_cast<size_t>(inDigit)], inMaterial);
  return character;
}

// The sign in front of an added number: a cross of two bars.
Object& Sign(Scene& ioScene, const std::string& inName, Vec3 inPosition, const MaterialRef& inMaterial) {
  Object& character = DisplayCharacter(ioScene, inName, inPosition);
  CharGroup& chars = *character.GetComponent<CharGroup>();
  AddPiece(ioScene, character, chars, {0.0f, 0.0f, 0.0f}, {kCharWidth, kBarThickness, kBarThickness},
           inMaterial);
  // The upright arm uses kCharWidth, not kCharHeight, so that both arms are equally long.
  AddPiece(ioScene, character, chars, {0.0f, 0.0f, 0.0f}, {kBarThickness, kCharWidth, kBarThickness},
           inMaterial);
  return character;
}

// A label: all its letters' bars in one group, centred on its position.
Object& Label(Scene& ioScene, const std::string& inName, Vec3 inPosition, std::string_view inText,
              Color inColor) {
  Object& label = DisplayCharacter(ioScene, inName, inPosition);
  CharGroup& chars = *label.GetComponent<CharGroup>();
  // One material serves all the letters, so a change to it recolours the whole label at once.
  const MaterialRef material = MakeMaterial(inColor, inColor * 0.8f);
  // Centres the row of letters: "bonuS" has 5, so the first stands at -0.5 * 0.32 * 4 = -0.64 and
  // the last at +0.64. The text must not be empty, because size() - 1 is unsigned.
  const float first = -0.5f * kLetterPitch * static_cast<float>(inText.size() - 1);
  for (size_t i = 0; i < inText.size(); ++i)
    AddBars(ioScene, label, chars, first + kLetterPitch * static_cast<float>(i), LetterBars(inText[i]),
            material);
  return label;
}

// Fills the LED controller's four lists. Names count from 1 while list positions count from 0, so
// "LED1" is LEDObj[0].
void BuildLamps(Scene& ioScene, LEDControll& ioLed) {
  for (int i = 0; i < 10; ++i) {
    const Vec3 at{kReservationLampFirstX + kReservationLampSpacing * static_cast<float>(i), kReservationLampY,
                  kLampZ};
    ioLed.LEDObj.push_back(&FacingLamp(ioScene, "LED" + std::to_string(i + 1), at, kReservationLampSize, {}));
  }
  // Not a lamp but a bare marker for where the now effects appear. It must be added after the ten
  // reservation lamps, which puts it at LEDObj[10].
  Object& nowPosition = ioScene.CreateObject("LEDNowPosition");
  nowPosition.SetLocalPosition(kNowEffectPosition);
  ioLed.LEDObj.push_back(&nowPosition);

  for (int i = 0; i < 2; ++i) {
    ioLed.LEDNowObj.push_back(
        &FacingLamp(ioScene, "LEDNow" + std::to_string(i + 1), kNowLampPosition[i], kNowLampSize, {}));
  }

  // Numbers the machine lamps across all the loops below: 1 to 6 up the left side, 7 to 12 up the
  // right, 13 to 17 along the top from left to right. Changing the order of the loops renumbers
  // them.
  int machine = 0;
  auto machineLamp = [&](Vec3 inAt) {
    Object& lamp = ioScene.CreateObject("MachineLED" + std::to_string(++machine));
    lamp.SetLocalPosition(inAt);
    lamp.SetLocalScale({kMachineLampSize, kMachineLampSize, kMachineLampSize});
    // Spheres look alike from every side, so these lamps need no turn toward the player.
    lamp.SetRenderable(mesh::kSphere, MakeMaterial(kLampBody));
    ioLed.gameMachineLEDObj.push_back(&lamp);
  };
  // The side lamps stop 0.5 below the top row to keep clear of it: (9.95 - 0.5 - 4.4) / 5 = 1.01
  // between lamps, counting the gaps and not the lamps.
  const float rise =
      (kMachineLampTopY - 0.5f - kMachineLampBottomY) / static_cast<float>(kMachineLampsPerSide - 1);
  for (float side : {-1.0f, 1.0f}) {
    for (int i = 0; i < kMachineLampsPerSide; ++i)
      machineLamp({side * kMachineLampSideX, kMachineLampBottomY + rise * static_cast<float>(i), kLampZ});
  }
  // The top row is drawn in by 0.6 at both ends, so it runs from -2.65 to 2.65 in steps of 5.3 / 4
  // = 1.325.
  const float across = 2.0f * (kMachineLampSideX - 0.6f) / static_cast<float>(kMachineLampsOnTop - 1);
  for (int i = 0; i < kMachineLampsOnTop; ++i)
    machineLamp({-(kMachineLampSideX - 0.6f) + across * static_cast<float>(i), kMachineLampTopY, kLampZ});

  // Lamps 1..9 row by row: lamp 3k + r + 1 stands at row k of reel r + 1.
  for (int row = 0; row < 3; ++row) {
    // The reel loop must be the inner one to keep the list in row order: row 1, reel 2 gives 1 * 3
    // + 2 + 1, so "ReelLED6" is at index 5.
    for (int reel = 0; reel < 3; ++reel) {
      ioLed.reelLEDObj.push_back(&FacingLamp(ioScene, "ReelLED" + std::to_string(row * 3 + reel + 1),
                                             ReelLampPosition(reel, row), kReelLampSize, kReelLampColor));
    }
  }
}

// Stacks all the characters of a slot at one position; the display shows one by scaling up its
// bars. The last-game label also stands on the tens slot, so it shares that place with the digits.
void BuildCounterDisplay(Scene& ioScene, DisplayController& ioDisplay) {
  // Shared by the digits and signs of all three slots, so they change colour together.
  const MaterialRef digits = MakeMaterial(kDigitColor, kDigitColor * 0.9f);
  const char* slotNames[3] = {"Num100_", "Num10_", "Num1_"};
  std::vector<Object*>* slots[3] = {&ioDisplay.num100Obj, &ioDisplay.num10Obj, &ioDisplay.num1Obj};
  for (int slot = 0; slot < 3; ++slot) {
    const Vec3 at{kDigitSlotX[slot], kDisplayY, kDisplayZ};
    for (int d = 0; d < 10; ++d)
      slots[slot]->push_back(&Digit(ioScene, slotNames[slot] + std::to_string(d), at, d, digits));
    // The sign follows the ten digits, at index 10. The ones slot has none, because a number after
    // the sign always needs that slot for itself.
    if (slot < 2) slots[slot]->push_back(&Sign(ioScene, std::string(slotNames[slot]) + "Sign", at, digits));
  }
  ioDisplay.bonusGameObj =
      &Label(ioScene, "BonusGameLabel", {kBonusLabelX, kDisplayY, kDisplayZ}, "bonuS", kBonusColor);
  ioDisplay.lastObj =
      &Label(ioScene, "LastGameLabel", {kLastLabelX, kDisplayY, kDisplayZ}, "LASt", kLastColor);
  ioDisplay.chanceObj =
      &Label(ioScene, "ChanceLabel", {0.0f, kChanceLabelY, kDisplayZ}, "CHAnCE", kChanceColor);
}

// A picture on a quad facing the player. The screen turns its copies half round about the depth axis, so the
// face inside is turned back to stand upright.
TemplateRef ScreenPicture(const char* inName, const char* inPicture, Vec3 inSize, bool inTurnedBack) {
  // The picture name is captured as a bare pointer and read when a copy is made, so it must
  // outlive the template; the callers pass named picture constants.
  return MakeTemplate(inName, [inPicture, inSize, inTurnedBack](Object& ioObject) {
    Object& face = ioObject.GetScene().CreateObject("Face", &ioObject);
    if (inTurnedBack) face.SetLocalRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0.0f, 0.0f, 1.0f)));
    face.SetLocalScale(inSize);
    // Made inside the lambda, so every copy has a material of its own and can fade alone. It
    // starts at alpha 0, which works only together with the transparent flag set below.
    MaterialRef material = MakeMaterial({1.0f, 1.0f, 1.0f, 0.0f});
    material->texture = inPicture;
    material->transparent = true;
    face.SetRenderable(mesh::kQuad, material);
  });
}

/// A flat face of the screen between two corners, facing the player.
void MaskPart(Scene& ioScene, const std::string& inName, Vec2 inMin, Vec2 inMax, float inZ,
              const MaterialRef& inMaterial) {
  // Turns two corners into a centre and a size: the top part runs in y from 8.125 to 9.6, giving a
  // centre of 8.8625 and a height of 1.475. inMin must be the lower left corner, or the scale
  // turns negative.
  Object& part = ioScene.CreateObject(inName);
  part.SetLocalPosition({0.5f * (inMin + inMax), inZ});
  part.SetLocalScale({inMax - inMin, 1.0f});
  part.SetRenderable(mesh::kQuad, inMaterial);
}

// The drums are far taller than the window: the screen's face covers them but for their three rows, and a
// rim frames the window.
void BuildReelMask(Scene& ioScene) {
  // Four parts leave the window open: the top and bottom ones span the full width, and the side
  // ones fill just the window's height, so nothing overlaps.
  const MaterialRef face = MakeMaterial(kMaskColor);
  const float w = kReelWindowHalfWidth;
  MaskPart(ioScene, "ReelMaskTop", {-kScreenHalfWidth, kReelWindowTop}, {kScreenHalfWidth, kScreenTop},
           kReelMaskZ, face);
  MaskPart(ioScene, "ReelMaskBottom", {-kScreenHalfWidth, kScreenBottom},
           {kScreenHalfWidth, kReelWindowBottom}, kReelMaskZ, face);
  MaskPart(ioScene, "ReelMaskLeft", {-kScreenHalfWidth, kReelWindowBottom}, {-w, kReelWindowTop}, kReelMaskZ,
           face);
  MaskPart(ioScene, "ReelMaskRight", {w, kReelWindowBottom}, {kScreenHalfWidth, kReelWindowTop}, kReelMaskZ,
           face);
  const MaterialRef rim = MakeMaterial(kRimColor, kRimColor * 0.3f);
  const float r = kRimWidth;
  // Slightly nearer the player than the mask, so that the two never fight for the same depth where
  // the rim lies on it.
  const float z = kReelMaskZ - 0.005f;
  // The top and bottom strips reach past the window by the rim's width and so fill the corners;
  // the side strips need just the window's height.
  MaskPart(ioScene, "ReelRimTop", {-w - r, kReelWindowTop}, {w + r, kReelWindowTop + r}, z, rim);
  MaskPart(ioScene, "ReelRimBottom", {-w - r, kReelWindowBottom - r}, {w + r, kReelWindowBottom}, z, rim);
  MaskPart(ioScene, "ReelRimLeft", {-w - r, kReelWindowBottom}, {-w, kReelWindowTop}, z, rim);
  MaskPart(ioScene, "ReelRimRight", {w, kReelWindowBottom}, {w + r, kReelWindowTop}, z, rim);
}

void BuildScreen(Scene& ioScene, ScreenController& ioScreen) {
  const float height = kScreenTop - kScreenBottom;
  const float middle = 0.5f * (kScreenTop + kScreenBottom);
  Object& back = ioScene.CreateObject("Screen");
  back.SetLocalPosition({0.0f, middle, kScreenBackZ});
  back.SetLocalScale({2.0f * kScreenHalfWidth, height, 0.1f});
  back.SetRenderable(mesh::kBox, MakeMaterial(kScreenBack));

  Object& overlay = ioScene.CreateObject("ScreenBlack");
  // Between the reels and the mask in depth, so darkening the overlay dims the reels but not the
  // mask, the rim or the counter display.
  overlay.SetLocalPosition({0.0f, middle, kScreenOverlayZ});
  overlay.SetLocalScale({2.0f * kScreenHalfWidth, height, 1.0f});
  overlay.SetRenderable(mesh::kQuad, MakeMaterial(kOverlayColor));
  // Without this flag the overlay's alpha of 0 would not make it see-through, and it would hide
  // the reels.
  overlay.GetRenderable()->material->transparent = true;
  ioScreen.screenBlackObj = &overlay;
  BuildReelMask(ioScene);

  // In the order of the bonus kinds' pictures the slot machine asks for: bar, seven, second seven.
  ioScreen.imageTemplates = {ScreenPicture("RoleBar", picture::kBar, kRolePictureSize, true),
                             ScreenPicture("RoleSeven", picture::kSeven, kRolePictureSize, true),
                             ScreenPicture("RoleSeven1", picture::kSevenRow, kRowPictureSize, true)};
  // The star is not turned back, unlike the role pictures.
  ioScreen.particleTemplates = {ScreenPicture("ScreenStar", picture::kStarShape, kEffectSize, false)};
}

}  // namespace
}  // namespace cabinet

// Needs ioContext.controller to be set already, as it is used without a check.
void BuildCabinetLights(Scene& ioScene, GameSceneContext& ioContext) {
  Object& controller = *ioContext.controller;
  cabinet::BuildLamps(ioScene, controller.AddComponent<LEDControll>());
  cabinet::BuildCounterDisplay(ioScene, controller.AddComponent<DisplayController>());
  cabinet::BuildScreen(ioScene, controller.AddComponent<ScreenController>());
}

}  // namespace velmora
