/*
 * Checks what a frame sees of touches that begin and end between frames, and which finger drives
 * the pointer. The table test plays presses, lifts and frame ends into a fresh InputState, reads
 * it as a frame would, then ends that frame and reads it again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Input.h"

namespace velmora {
namespace {

// One event of a scripted run; EndFrame ignores the finger.
struct Step {
  enum class Kind { Press, Lift, EndFrame } kind;
  int finger = 0;
};

// Keeps the order of the touches, so comparing with {1, 2} also checks that the earlier finger
// comes first.
std::vector<int> Fingers(const InputState& inInput) {
  std::vector<int> ids;
  for (const Touch& touch : inInput.touches)
    ids.push_back(touch.fingerId);
  return ids;
}

// What the frame after a run of finger events sees, however those events fell between frames.
TEST(InputStateTest, AFingerLiftedInTheFrameItWentDownIsSeenByThatFrame) {
  using K = Step::Kind;
  struct Case {
    std::vector<Step> steps;  ///< the events, then the frame sees the input
    bool pointerDown;
    std::vector<int> seen;       ///< fingers the frame sees
    std::vector<int> afterward;  ///< fingers still down after the frame
    const char* reason;
  };
  const Case cases[] = {
      {.steps = {{K::Press, 1}, {K::Lift, 1}},
       .pointerDown = true,
       .seen = {1},
       .afterward = {},
       .reason = "down and up between two frames"},
      {.steps = {{K::Press, 1}},
       .pointerDown = true,
       .seen = {1},
       .afterward = {1},
       .reason = "down, still held"},
      {.steps = {{K::Press, 1}, {K::EndFrame}, {K::Lift, 1}},
       .pointerDown = false,
       .seen = {},
       .afterward = {},
       .reason = "down in one frame, up in the next"},
      {.steps = {{K::Press, 1}, {K::Press, 2}, {K::Lift, 1}, {K::Lift, 2}},
       .pointerDown = true,
       .seen = {1, 2},
       .afterward = {},
       .reason = "two quick fingers"},
      {.steps = {{K::Press, 1}, {K::EndFrame}, {K::Press, 2}, {K::Lift, 2}},
       .pointerDown = false,
       .seen = {1, 2},
       .afterward = {1},
       .reason = "a quick second finger beside a held one is not the primary pointer"},
  };

  for (const Case& c : cases) {
    InputState input;
    for (const Step& step : c.steps) {
      if (step.kind == K::Press) input.PressTouch(step.finger, {10.0f * step.finger, 20.0f});
      if (step.kind == K::Lift) input.LiftTouch(step.finger);
      if (step.kind == K::EndFrame) input.EndFrame();
    }
    EXPECT_EQ(input.pointerDown, c.pointerDown) << c.reason;
    EXPECT_EQ(Fingers(input), c.seen) << c.reason;
    // A finger lifted in its first frame stays listed until this call. In the first case the list
    // is {1} before it and empty after it, while a finger still held remains.
    input.EndFrame();
    EXPECT_EQ(Fingers(input), c.afterward) << c.reason;
  }
}

TEST(InputStateTest, ThePrimaryPointerIsTheFirstFingerDownAndFollowsIt) {
  InputState input;
  // The ids start at 3, so the primary pointer has to be picked by order of arrival and not by
  // being finger 0.
  input.PressTouch(3, {5.0f, 6.0f});
  input.PressTouch(4, {50.0f, 60.0f});
  EXPECT_EQ(input.pointerPosition, Vec2(5.0f, 6.0f));
  input.MoveTouch(4, {70.0f, 80.0f});
  EXPECT_EQ(input.pointerPosition, Vec2(5.0f, 6.0f));
  input.MoveTouch(3, {7.0f, 8.0f});
  EXPECT_EQ(input.pointerPosition, Vec2(7.0f, 8.0f));
}

}  // namespace
}  // namespace velmora
