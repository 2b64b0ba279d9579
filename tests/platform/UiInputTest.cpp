/*
 * Drives the UI input with presses, moves and releases on a small scene and counts which bound
 * operations run. Press and Release choose the element and queue its action; the engine's next
 * step runs it, so the counts are checked only after a step. The tests cover which element takes a
 * finger, how a slider follows one, and the order elements are drawn in.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/Engine.h"
#include "platform/UiInput.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

/// Counts the calls of the operations the controls are bound to.
class Controls : public Component {
 public:
  Controls() {
    // Each operation keeps the name by pointer, which works because string literals last for the
    // whole program.
    for (const char* name : {"Play", "Back", "Volume"})
      RegisterOperation(name, [this, name] { ++calls[name]; });
  }
  std::map<std::string, int> calls;
};

UiElement Element(UiKind inKind, UiRect inRect) {
  UiElement ui;
  ui.kind = inKind;
  ui.rect = inRect;
  return ui;
}

/// A play button with its caption as a child text, a back button, a slider, and what may lie over them.
class UiInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test.Load("Ui", [this](Scene& ioScene) {
      Object& owner = ioScene.CreateObject("Controls");
      controls = &owner.AddComponent<Controls>();
      play = &ioScene.CreateObject("Play");
      // The rect is x, y, width and height: this button spans 100 to 400 across and 400 to 480
      // down. So (250, 440) lies on it and (250, 300) does not.
      UiElement button = Element(UiKind::Button, {100, 400, 300, 80});
      button.onClick = Bind(*controls, "Play");
      play->SetUi(button);
      // The caption covers the button exactly and is drawn after it, so a finger on the button
      // meets the caption first.
      caption = &ioScene.CreateObject("PlayText", play);
      caption->SetUi(Element(UiKind::Text, {100, 400, 300, 80}));
      back = &ioScene.CreateObject("Back");
      UiElement backButton = Element(UiKind::Button, {20, 800, 100, 60});
      backButton.onClick = Bind(*controls, "Back");
      back->SetUi(backButton);
      slider = &ioScene.CreateObject("Volume");
      UiElement volume = Element(UiKind::Slider, {100, 600, 200, 40});
      // Over a width of 200 for a range of 80, each unit across changes the value by 0.4.
      volume.minValue = -80.0f;
      volume.maxValue = 0.0f;
      volume.value = -40.0f;
      volume.onValueChanged = Bind(*controls, "Volume");
      slider->SetUi(volume);
    });
  }

  /// A press and a release, then the frame that runs the queued actions.
  void Click(Vec2 inPress, Vec2 inRelease) {
    input.Press(test.GetScene(), *test.engine, 0, inPress);
    input.Release(test.GetScene(), *test.engine, 0, inRelease);
    test.Step();
  }

  test::TestEngine test;
  UiInput input;
  Controls* controls = nullptr;
  Object* play = nullptr;
  Object* caption = nullptr;
  Object* back = nullptr;
  Object* slider = nullptr;
};

TEST_F(UiInputTest, ClicksReachTheButtonUnderTheFinger) {
  struct Case {
    Vec2 press;
    Vec2 release;
    int play;
    int back;
    const char* reason;
  };
  const Case cases[] = {
      {.press = {250, 440},
       .release = {250, 440},
       .play = 1,
       .back = 0,
       .reason = "a tap on the caption clicks the button it belongs to"},
      {.press = {60, 830}, .release = {60, 830}, .play = 0, .back = 1, .reason = "a tap on the other button"},
      {.press = {250, 440},
       .release = {250, 300},
       .play = 0,
       .back = 0,
       .reason = "lifted outside the button: no click"},
      {.press = {250, 300},
       .release = {250, 440},
       .play = 0,
       .back = 0,
       .reason = "pressed outside, lifted over it: no click"},
      {.press = {10, 10}, .release = {10, 10}, .play = 0, .back = 0, .reason = "a tap on nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // One scene serves all the cases, so the counts of the case before have to go.
    controls->calls.clear();
    Click(c.press, c.release);
    EXPECT_EQ(controls->calls["Play"], c.play);
    EXPECT_EQ(controls->calls["Back"], c.back);
  }
}

TEST_F(UiInputTest, WhatLiesOnTopDecides) {
  // A free text over the button lets the finger through; a panel made later covers it.
  Object& note = test.GetScene().CreateObject("Note");
  note.SetUi(Element(UiKind::Text, {0, 380, 540, 120}));
  Click({250, 440}, {250, 440});
  EXPECT_EQ(controls->calls["Play"], 1);

  Object& panel = test.GetScene().CreateObject("Panel");
  panel.SetUi(Element(UiKind::Panel, {0, 0, 540, 960}));
  // The panel has no action of its own, yet it stops the click, so the count stays at 1.
  Click({250, 440}, {250, 440});
  EXPECT_EQ(controls->calls["Play"], 1);

  // Still shown and still on top, but no longer a target, so the finger reaches the button again.
  panel.GetUi()->raycastTarget = false;
  Click({250, 440}, {250, 440});
  EXPECT_EQ(controls->calls["Play"], 2);

  // A hidden button takes no clicks, nor does one hidden while the finger is down.
  play->SetActive(false);
  Click({250, 440}, {250, 440});
  play->SetActive(true);
  // The button is visible again for the press and is held by it. Hiding it before the release must
  // drop the click, although the finger lifts in the right place.
  input.Press(test.GetScene(), *test.engine, 0, {250, 440});
  EXPECT_TRUE(input.IsHeld(play->GetHandle()));
  play->SetActive(false);
  input.Release(test.GetScene(), *test.engine, 0, {250, 440});
  test.Step();
  EXPECT_EQ(controls->calls["Play"], 2);
}

TEST_F(UiInputTest, SliderFollowsItsFingerWithinItsRange) {
  UiElement& ui = *slider->GetUi();
  // Finger 3 lands 50 into the 200 wide track, a quarter of the way: -80 + 0.25 * 80 = -60.
  input.Press(test.GetScene(), *test.engine, 3, {150, 620});
  EXPECT_FLOAT_EQ(ui.value, -60.0f);
  // Past the right end at 300 and below the track as well. The drag goes on outside the rect, and
  // the value stops at the maximum.
  input.Move(test.GetScene(), *test.engine, 3, {500, 700});
  EXPECT_FLOAT_EQ(ui.value, 0.0f);
  // Still beyond the end, so the value remains 0 and nothing is reported.
  input.Move(test.GetScene(), *test.engine, 3, {520, 700});
  input.Move(test.GetScene(), *test.engine, 1, {100, 620});
  EXPECT_FLOAT_EQ(ui.value, 0.0f) << "another finger does not drag it";
  input.Release(test.GetScene(), *test.engine, 3, {520, 700});
  input.Move(test.GetScene(), *test.engine, 3, {100, 620});
  EXPECT_FLOAT_EQ(ui.value, 0.0f) << "a lifted finger no longer drags it";
  // The reports are queued like clicks and run in this step: one for -40 to -60 and one for -60 to
  // 0.
  test.Step();
  EXPECT_EQ(controls->calls["Volume"], 2) << "one report per change of value, none for the clamped move";
}

TEST_F(UiInputTest, DrawOrderIsCreationOrderOfShownElements) {
  // The new child belongs to the first element but is made last, so it comes last: creation order
  // decides, not the place in the tree.
  Object& late = test.GetScene().CreateObject("LateChild", play);
  late.SetUi(Element(UiKind::Image, {0, 0, 10, 10}));
  back->SetActive(false);
  std::vector<std::string> names;
  for (const Object* object : UiDrawOrder(test.GetScene()))
    names.push_back(object->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Play", "PlayText", "Volume", "LateChild"}));
}

}  // namespace
}  // namespace velmora
