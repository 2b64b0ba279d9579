/*
 * Runs LEDControll on a scene of lamps and checks their emission colours or active state frame by
 * frame. A test calls Load, sets codes for one or more lamp groups, steps the engine and reads the
 * colours back from the lamps' materials. Each test calls Load itself instead of leaving it to
 * SetUp, so it can write the stored ceiling before the controller reads it. Levels move by 2% of
 * the ceiling per frame, which is why most expectations are counted in frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cabinet/LEDControll.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

constexpr float kStep = 0.7f * 0.02f;  // one ramp step at the default ceiling

Object& MakeLamp(Scene& ioScene, const std::string& inName) {
  Object& lamp = ioScene.CreateObject(inName);
  // Each lamp has a material of its own. With a shared one, painting one lamp would recolour the
  // others and the checks on single lamps would lose their meaning.
  lamp.SetRenderable("disc", std::make_shared<Material>());
  return lamp;
}

// A controller with every lamp group of the cabinet: ten reservation lamps and the position entry, two now
// lamps, three machine lamps and nine reel lamps.
class LEDControllTest : public ::testing::Test {
 protected:
  void Load() {
    run.Load("Lamps", [this](Scene& scene) {
      led = &scene.CreateObject("GameController").AddComponent<LEDControll>();
      for (int i = 0; i < 11; ++i) {
        // Entry 10 is given a position but no renderable. Emission goes straight through the
        // renderable pointer, so Reservation is meant for indexes 0 to 9.
        Object& entry = i < 10 ? MakeLamp(scene, "LED" + std::to_string(i)) : scene.CreateObject("LEDNow");
        entry.SetLocalPosition({0.5f * static_cast<float>(i), 4.0f, 3.9f});
        led->LEDObj.push_back(&entry);
      }
      for (int i = 0; i < 2; ++i)
        led->LEDNowObj.push_back(&MakeLamp(scene, "Now" + std::to_string(i)));
      for (int i = 0; i < 3; ++i)
        led->gameMachineLEDObj.push_back(&MakeLamp(scene, "Machine" + std::to_string(i)));
      for (int i = 0; i < 9; ++i)
        led->reelLEDObj.push_back(&MakeLamp(scene, "Reel" + std::to_string(i)));
    });
  }

  // The colour is returned by value, so a result kept in a variable stays as it was while later
  // frames repaint the lamp.
  static Color Emission(const Object* inLamp) { return inLamp->GetRenderable()->material->emissionColor; }
  Color Reservation(int i) const { return Emission(led->LEDObj[static_cast<size_t>(i)]); }
  // This reads the first lamp of the group. Tests that compare the other lamps call Emission on
  // them directly.
  Color Now() const { return Emission(led->LEDNowObj[0]); }
  Color Machine() const { return Emission(led->gameMachineLEDObj[0]); }
  void SetAllReservations(int inCode) {
    led->SetLEDState(inCode, inCode, inCode, inCode, inCode, inCode, inCode, inCode, inCode, inCode);
  }
  // The white flash level, read from reservation lamp 0 holding code 2, one entry per frame.
  std::vector<float> FlashLevels(int inFrames) {
    // The code is set before the first step, so frame n is found at index n - 1. Red stands for
    // all three channels, which are equal in white.
    led->SetLEDState(LampWhiteFlash, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::vector<float> levels;
    for (int i = 0; i < inFrames; ++i) {
      run.Step();
      levels.push_back(Reservation(0).r);
    }
    return levels;
  }

  test::TestEngine run;
  LEDControll* led = nullptr;
};

TEST_F(LEDControllTest, FirstPulseFallsFromOneAndEveryLaterPulseLasts102Frames) {
  Load();
  // At 0.014 a frame the fall from 1.0 passes zero on step 72, since 1 - 72 × 0.014 = -0.008,
  // which is index 71. With 102 frames to a pulse the next troughs are at 173, 275 and 377, so 420
  // frames hold more than the three required below.
  const std::vector<float> levels = FlashLevels(420);
  EXPECT_FLOAT_EQ(levels[0], 1.0f - kStep) << "the first pulse starts at 1.0, above the ceiling, and falls";
  EXPECT_GT(levels[1], 0.9f);

  // A trough is the one frame per pulse on which the level has fallen one step below zero.
  std::vector<size_t> troughs;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i] < 0.0f) troughs.push_back(i);
  }
  ASSERT_GE(troughs.size(), 3u);
  for (size_t k = 1; k < troughs.size(); ++k)
    EXPECT_EQ(troughs[k] - troughs[k - 1], 102u) << "pulse " << k;

  // One full pulse after the first trough: 50 frames rising, one frame held at the ceiling, 51 falling.
  const size_t start = troughs[0] + 1;
  int rising = 0, held = 0, falling = 0;
  // The window opens just after one trough and closes on the next. That closing trough is the 51st
  // falling frame: 50 steps lead from 0.7 down to about 0 and one more goes below it.
  for (size_t i = start; i < start + 102; ++i) {
    // The rise sets out from 0 and not from the negative trough value, which the last check of
    // this test confirms by expecting exactly one step in the first frame.
    const float previous = i == start ? 0.0f : levels[i - 1];
    EXPECT_LE(levels[i], 0.7f) << "frame " << i;
    if (levels[i] > previous) {
      ++rising;
    } else if (levels[i] == previous) {
      ++held;
      EXPECT_EQ(levels[i], 0.7f) << "the level holds only at the ceiling";
    } else {
      ++falling;
    }
  }
  EXPECT_EQ(rising, 50);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(falling, 51);
  EXPECT_FLOAT_EQ(levels[start], kStep) << "the turn at the bottom rises in the same frame";
}

TEST_F(LEDControllTest, RainbowVisitsItsColoursInOrderMovingOneChannelPerFrame) {
  Load();
  SetAllReservations(LampRainbow);
  std::vector<Color> colors;
  // Red needs 50 frames from black and each later phase about as many, so the thirteen expected
  // colours take roughly 650 frames. The rest leaves room for the still frame that follows the
  // second cycle.
  for (int i = 0; i < 760; ++i) {
    run.Step();
    colors.push_back(Reservation(3));
  }
  // Colours with every channel at 0 or at the ceiling mark the ends of the phases.
  auto name = [](Color c) -> std::string {
    // The exact comparison relies on a channel ending its phase on precisely 0 or the ceiling. The
    // -1 marks a channel still on its way, which leaves the whole colour without a name.
    auto bit = [](float v) { return v == 0.7f ? 1 : (v == 0.0f ? 0 : -1); };
    const int r = bit(c.r), g = bit(c.g), b = bit(c.b);
    if (r < 0 || g < 0 || b < 0) return "";
    static const char* kNames[8] = {"black", "blue", "green", "cyan", "red", "magenta", "yellow", "white"};
    // Red, green and blue weigh 4, 2 and 1, so full red and green give 4 + 2 = 6, "yellow". The
    // order of the names depends on these weights.
    return kNames[r * 4 + g * 2 + b];
  };
  std::vector<std::string> visited;
  int stillFrames = 0;
  // Black stands for the state before the first frame, so the first step of red counts as one
  // moving channel and not as a still frame.
  Color previous{0.0f, 0.0f, 0.0f, 1.0f};
  for (const Color& c : colors) {
    const int moved = (c.r != previous.r) + (c.g != previous.g) + (c.b != previous.b);
    EXPECT_LE(moved, 1) << "only one channel moves per frame";
    if (moved == 0) ++stillFrames;
    const std::string n = name(c);
    // A colour that stands for several frames is entered once. This matters at red, where phase 0
    // adds a still frame after a full cycle.
    if (!n.empty() && (visited.empty() || visited.back() != n)) visited.push_back(n);
    previous = c;
  }
  const std::vector<std::string> expected = {"red",    "yellow", "green", "cyan", "blue",    "magenta", "red",
                                             "yellow", "green",  "cyan",  "blue", "magenta", "red"};
  EXPECT_EQ(std::vector<std::string>(visited.begin(), visited.begin() + 13), expected);
  // After each full cycle, phase 0 finds red at the ceiling already and passes on in one frame.
  EXPECT_GE(stillFrames, 1);
  EXPECT_LE(stillFrames, 2);
  // Index 49 is the 50th frame: 50 × 0.014 = 0.7.
  EXPECT_EQ(colors[49], (Color{0.7f, 0.0f, 0.0f, 1.0f})) << "red rises from black in 50 frames";
}

TEST_F(LEDControllTest, MachineLampsOnCodeTwoPulseInStepWithReservationLamps) {
  Load();
  led->SetMachineLEDState(LampRedFlash);
  run.Step(37);  // the machine level now runs on its own, away from the white one
  led->SetMachineLEDState(LampWhiteFlash);
  led->SetLEDState(LampWhiteFlash, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // 250 frames span two whole pulses of 102, so the lamps are compared through the turns at the
  // top and the bottom as well as on the slopes.
  for (int i = 0; i < 250; ++i) {
    run.Step();
    ASSERT_EQ(Machine(), Reservation(0)) << "frame " << i;
    ASSERT_EQ(Emission(led->gameMachineLEDObj[2]), Reservation(0));
  }
}

TEST_F(LEDControllTest, MachineColourPulseStartsFromDarkAfterCodeZero) {
  struct Case {
    int framesBefore;
    const char* reason;
  };
  // After 10 frames the level is about 1 - 10 × 0.014 = 0.86. After 120 it has turned near frame
  // 72 and climbed about 48 steps, to roughly 0.67. Neither the value nor the direction may carry
  // over to the next colour.
  const Case cases[] = {
      {10, "switched off while the level was falling from 1.0"},
      {120, "switched off while the level was rising"},
      {45, "switched off while the level was near the bottom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new load gives each case a fresh controller, so the first pulse starts from 1.0 again and
    // the frame counts in the table hold.
    Load();
    led->SetMachineLEDState(LampGreenFlash);
    run.Step(c.framesBefore);
    EXPECT_GT(Machine().g, 0.0f);
    led->SetMachineLEDState(LampOff);
    run.Step();
    EXPECT_EQ(Machine(), (Color{0.0f, 0.0f, 0.0f, 1.0f})) << "code 0 paints black at once";
    run.Step(5);
    EXPECT_EQ(Machine(), (Color{0.0f, 0.0f, 0.0f, 1.0f}));
    // Blue after green shows that the restart does not depend on returning to the same colour. The
    // first frame gives one step, 0.014, and the second gives two.
    led->SetMachineLEDState(LampBlueFlash);
    run.Step();
    EXPECT_FLOAT_EQ(Machine().b, kStep);
    run.Step();
    EXPECT_FLOAT_EQ(Machine().b, 2.0f * kStep);
    EXPECT_EQ(Machine().r, 0.0f);
  }
}

TEST_F(LEDControllTest, CodesOutsideTheTableAndWhiteOnMachineLampsLeaveTheColourAlone) {
  struct Case {
    int reservation;
    int now;
    int machine;
    const char* reason;
  };
  const Case cases[] = {
      {7, 7, 1, "white is no machine-lamp code; 7 is no code at all"},
      {-3, 101, 3, "negative and near-miss codes"},
  };
  // No code paints three different non-zero channels: the flashes use one level for each lit
  // channel, and the rainbow keeps at least one channel at 0. An unchanged marker therefore shows
  // that nothing wrote to the lamp.
  const Color marker{0.25f, 0.5f, 0.125f, 1.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Load();
    // The controller runs one frame before the marker goes on, so colours painted at the start
    // cannot cover it.
    run.Step();
    led->LEDObj[4]->GetRenderable()->material->emissionColor = marker;
    led->LEDNowObj[0]->GetRenderable()->material->emissionColor = marker;
    led->LEDNowObj[1]->GetRenderable()->material->emissionColor = marker;
    led->gameMachineLEDObj[1]->GetRenderable()->material->emissionColor = marker;
    led->SetLEDState(0, 0, 0, 0, c.reservation, 0, 0, 0, 0, 0);
    led->SetLEDNowState(c.now);
    led->SetMachineLEDState(c.machine);
    run.Step(30);
    EXPECT_EQ(Reservation(4), marker);
    EXPECT_EQ(Now(), marker);
    EXPECT_EQ(Emission(led->LEDNowObj[1]), marker);
    EXPECT_EQ(Emission(led->gameMachineLEDObj[1]), marker);
    // Lamp 3 gets code 0 in the same call as lamp 4. Its black shows that the controller was
    // painting in these frames and left the marked lamps out.
    EXPECT_EQ(Reservation(3), (Color{0.0f, 0.0f, 0.0f, 1.0f}));
  }
}

TEST_F(LEDControllTest, EachCodePaintsItsColourWithAlphaOne) {
  Load();
  run.Step(200);  // rainbow and levels somewhere inside their cycles
  led->SetLEDState(LampOff, LampWhite, LampWhiteFlash, LampRedFlash, LampGreenFlash, LampYellowFlash,
                   LampBlueFlash, LampRainbow, LampWhite, LampOff);
  run.Step();
  // The flashing colours must share one level, so it is read once from the white flash and reused
  // in the table. It has to be above 0, or the flashes could not be told from black.
  const float f = Reservation(2).r;
  const Color rainbow = Reservation(7);
  EXPECT_GT(f, 0.0f);
  const Color expected[10] = {{0, 0, 0, 1},          {0.7f, 0.7f, 0.7f, 1}, {f, f, f, 1}, {f, 0, 0, 1},
                              {0, f, 0, 1},          {f, f, 0, 1},          {0, 0, f, 1}, rainbow,
                              {0.7f, 0.7f, 0.7f, 1}, {0, 0, 0, 1}};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Reservation(i), expected[i]) << "lamp " << i;
  // The table holds the rainbow colour as it was read from lamp 7, so these two lines are what
  // check its alpha and that it is lit.
  EXPECT_EQ(rainbow.a, 1.0f);
  EXPECT_GT(rainbow.r + rainbow.g + rainbow.b, 0.0f);

  led->SetLEDState(LampOff, LampOff, LampOff, LampOff, LampOff, LampOff, LampOff, LampOff, LampOff, LampOff);
  run.Step();
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Reservation(i), (Color{0, 0, 0, 1})) << "a reservation lamp goes black in the same frame";
}

TEST_F(LEDControllTest, NowLampFadesToBlackWithinFiftyFramesFromTheColourItHad) {
  Load();
  led->SetLEDNowState(LampWhite);
  run.Step();
  EXPECT_EQ(Now(), (Color{0.7f, 0.7f, 0.7f, 1.0f}));
  led->SetLEDNowState(LampOff);
  run.Step();
  EXPECT_FLOAT_EQ(Now().r, 0.7f - kStep) << "it fades rather than going black at once";
  EXPECT_EQ(Emission(led->LEDNowObj[1]), Now());
  // With the frame above this makes 49 steps, which leave 0.7 - 49 × 0.014 = 0.014, a single step
  // above black.
  run.Step(48);
  EXPECT_GT(Now().g, 0.0f) << "still glowing after 49 frames";
  run.Step();
  // Fifty single-precision steps of 0.014 leave a few hundred-millionths, far below one level of an 8-bit
  // display; the next step clears them.
  EXPECT_LT(std::max({Now().r, Now().g, Now().b}), 1.0f / 512.0f) << "black after 50 frames";
  run.Step();
  EXPECT_EQ(Now(), (Color{0.0f, 0.0f, 0.0f, 1.0f}));
  run.Step(10);
  EXPECT_EQ(Now(), (Color{0.0f, 0.0f, 0.0f, 1.0f})) << "a black now lamp stays black";

  // A yellow lamp fades its two channels alike and leaves blue at 0.
  led->SetLEDNowState(LampYellowFlash);
  run.Step(60);
  const Color lit = Now();
  // Ten more steps must fit above 0, or stopping at black would spoil the straight-line
  // calculation below.
  ASSERT_GT(lit.r, 10.0f * kStep);
  led->SetLEDNowState(LampOff);
  run.Step(10);
  EXPECT_NEAR(Now().r, lit.r - 10.0f * kStep, 1e-5f);
  EXPECT_EQ(Now().b, 0.0f);
}

TEST_F(LEDControllTest, CeilingIsReadFromTheStoreAtCreation) {
  // This has to come before Load, since the controller takes its ceiling when it is created.
  // Steady white stands at the ceiling, so the stored value shows directly in the lamp's colour.
  run.memoryStore.SetFloat("FlashingMax", 0.4f);
  Load();
  led->SetLEDState(LampWhite, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  run.Step();
  EXPECT_EQ(Reservation(0), (Color{0.4f, 0.4f, 0.4f, 1.0f}));
}

TEST_F(LEDControllTest, StoredCeilingOutsideTheSliderRangeIsReadAsTheSliderClampsIt) {
  run.memoryStore.SetFloat("FlashingMax", 5.0f);
  Load();
  led->SetLEDState(LampWhite, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  run.Step();
  EXPECT_EQ(Reservation(0), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(LEDControllTest, LoweredCeilingCatchesARisingLevelAtOnceAndIsNotStored) {
  Load();
  // Frame 113 is about 41 steps into the rise, near 41 × 0.014 = 0.574. The two assertions below
  // keep the premise: the level is moving up and lies above the new ceiling of 0.3.
  const std::vector<float> levels = FlashLevels(113);  // the first trough is at frame 73; rising since
  ASSERT_GT(levels[112], levels[111]);
  ASSERT_GT(levels[112], 0.5f);
  // Lamp 0 keeps its code, so its level runs on undisturbed, while lamp 1 changes to steady white
  // and shows the ceiling itself.
  led->SetLEDState(LampWhiteFlash, LampWhite, 0, 0, 0, 0, 0, 0, 0, 0);
  led->SetFlashingMax(0.3f);
  run.Step();
  EXPECT_EQ(Reservation(0).r, 0.3f)
      << "a rising level above a lowered ceiling is set to it on its next frame";
  EXPECT_EQ(Reservation(1), (Color{0.3f, 0.3f, 0.3f, 1.0f})) << "white follows at once";
  run.Step();
  // The step is now 0.3 × 0.02 = 0.006, and the level has turned at the ceiling, so it falls to
  // 0.294.
  EXPECT_FLOAT_EQ(Reservation(0).r, 0.3f - 0.3f * 0.02f) << "the step follows the ceiling";
  EXPECT_FALSE(run.memoryStore.HasKey("FlashingMax")) << "the settings panel stores it, not the lamps";
}

TEST_F(LEDControllTest, FallingLevelAboveALoweredCeilingKeepsFallingFromWhereItIs) {
  Load();
  led->SetLEDState(LampWhiteFlash, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  run.Step(5);
  const float level = Reservation(0).r;  // about 0.93, falling from the first pulse
  led->SetFlashingMax(0.5f);
  // Unlike a rising level, a falling one is not pulled down to the ceiling. It just takes the new
  // step of 0.5 × 0.02 = 0.01, from about 0.93 to 0.92.
  run.Step();
  EXPECT_FLOAT_EQ(Reservation(0).r, level - 0.5f * 0.02f);
}

TEST_F(LEDControllTest, BlinkingReelLampsShareOnePhaseThatTogglesEveryPointTwoSeconds) {
  Load();
  // Flag 0 hides a lamp, 1 shows it steadily and 2 makes it blink. The arguments stand for lamps 1
  // to 9, which are indexes 0 to 8 of reelLEDObj.
  led->SetReelLEDState(2, 2, 0, 1, 2, 1, 0, 2, 2);
  constexpr float kFrame = 1.0f / 16.0f;  // exact in binary: 0.25 s is the first frame at or after the mark
  std::vector<bool> phase;
  for (int i = 1; i <= 12; ++i) {
    run.Step(1, kFrame);
    // The call comes after the sixth step, so lamp 3 is compared from frame 7 on. Repeating flag 2
    // for the other lamps must not restart their phase, whose next toggle stays in frame 8.
    if (i == 6) led->SetReelLEDState(2, 2, 2, 1, 2, 1, 0, 2, 2);  // lamp 3 joins the running phase
    phase.push_back(led->reelLEDObj[0]->IsActiveSelf());
    for (size_t lamp : {1u, 4u, 7u, 8u})
      EXPECT_EQ(led->reelLEDObj[lamp]->IsActiveSelf(), phase.back()) << "lamp " << lamp + 1 << " frame " << i;
    if (i > 6) {
      EXPECT_EQ(led->reelLEDObj[2]->IsActiveSelf(), phase.back()) << "frame " << i;
    }
    EXPECT_TRUE(led->reelLEDObj[3]->IsActiveSelf());
    EXPECT_FALSE(led->reelLEDObj[6]->IsActiveSelf());
  }
  // Hidden for frames 1..3, toggled at 0.25 s; the excess is dropped, so the next toggles come every 4
  // frames.
  const std::vector<bool> expected = {false, false, false, true,  true,  true,
                                      true,  false, false, false, false, true};
  // If the excess of 0.05 s were kept, the second toggle would come after three frames, at 0.05 +
  // 3 × 0.0625 = 0.2375 s, in frame 7 instead of frame 8.
  EXPECT_EQ(phase, expected);

  led->SetReelLEDState(5, 0, 0, 0, 0, 0, 0, 0, 0);
  const bool was = led->reelLEDObj[0]->IsActiveSelf();
  run.Step(8, kFrame);
  EXPECT_EQ(led->reelLEDObj[0]->IsActiveSelf(), was) << "a flag outside 0..2 leaves the lamp as it is";
}

}  // namespace
}  // namespace velmora
