/*
 * Plays the productions of a ScreenController and checks how the dark overlay, the role pictures
 * and the effect move and fade. OnScreenEvent starts a production by creating objects from the
 * templates; the tests find these by name, step the engine at its default frame time and compare
 * positions and alphas with the overlay. The log lines written during the role-picture production
 * serve as a frame-by-frame record of its phases. Objects that a production destroys are followed
 * through handles, since raw pointers to them would dangle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cabinet/ScreenController.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// A picture drawn by its own object, or by a child as the cabinet's upright role pictures are.
TemplateRef Picture(const std::string& inName, bool inDrawnByChild = false) {
  return MakeTemplate(inName, [inDrawnByChild](Object& o) {
    // The material is made inside the builder, so each run of it gives the picture one of its own,
    // whose alpha can change without touching other pictures.
    auto material = std::make_shared<Material>();
    material->transparent = true;
    Object& drawn = inDrawnByChild ? o.GetScene().CreateObject("face", &o) : o;
    drawn.SetRenderable("quad", material);
  });
}

// The screen with its overlay, three role pictures and one effect, on a controller at the origin.
class ScreenControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run.Load("Screen", [this](Scene& scene) {
      screen = &scene.CreateObject("GameController").AddComponent<ScreenController>();
      Object& overlay = scene.CreateObject("ScreenBlack");
      overlay.SetRenderable("quad", std::make_shared<Material>());
      // Alpha 0 leaves the overlay clear at the start. Red and blue differ from 0, so the logged
      // colour at the end of the first test can show that they were kept.
      overlay.GetRenderable()->material->mainColor = {0.02f, 0.0f, 0.05f, 0.0f};
      screen->screenBlackObj = &overlay;
      screen->imageTemplates = {Picture("Bar"), Picture("Seven", true), Picture("Seven1")};
      screen->particleTemplates = {Picture("Effect")};
    });
  }

  std::vector<Object*> Named(const std::string& inName) {
    std::vector<Object*> found;
    run.GetScene().ForEachObject([&](Object& o) {
      if (o.GetName() == inName && !o.IsDestroyed()) found.push_back(&o);
    });
    return found;
  }
  static float Alpha(const Object* inObject) {
    // Pictures such as "Seven" carry no renderable themselves, so the alpha is read from their
    // first child.
    const Object* drawn = inObject->GetRenderable() ? inObject : inObject->GetChildren().at(0);
    return drawn->GetRenderable()->material->mainColor.a;
  }
  float Overlay() const { return Alpha(screen->screenBlackObj); }

  test::TestEngine run;
  ScreenController* screen = nullptr;
};

TEST_F(ScreenControllerTest, RolePicturesSlideFadeAndLeaveNothingBehind) {
  // The 10 starts the role-picture production, and the 1 picks the second image template, "Seven".
  screen->OnScreenEvent(1, 10);
  std::vector<Object*> copies = Named("Seven");
  ASSERT_EQ(copies.size(), 10u);
  // The arguments are w, x, y, z and not an angle in degrees. Normalised, they turn about z by 2 ×
  // atan(180 / 1), about 179.36 degrees, so an exact half turn would not match the copies.
  const Quat turned = glm::normalize(Quat(1.0f, 0.0f, 0.0f, 180.0f));
  for (const Object* copy : copies) {
    EXPECT_EQ(copy->GetWorldPosition(), (Vec3{0.0f, 8.6f, 3.9f}));
    EXPECT_EQ(copy->GetWorldRotation(), turned);
    EXPECT_EQ(Alpha(copy), 0.0f);
  }
  EXPECT_NEAR(glm::degrees(glm::angle(turned)), 179.4f, 0.05f);

  // The copies are destroyed at the end of the production: follow them through their handles.
  const ObjectHandle slider = copies[0]->GetHandle();
  const ObjectHandle resting = copies[9]->GetHandle();
  int frame = 0;
  int slideEnd = 0, fadeStart = 0, end = 0;
  while (frame < 600 && end == 0) {
    // Timer lines are written during the fade alone, so the first frame that adds one to this
    // count marks the start of the fade.
    const size_t timers = run.LinesStartingWith("timer = ").size();
    run.Step();
    ++frame;
    ASSERT_EQ(run.LinesStartingWith("color = ").size(), static_cast<size_t>(frame))
        << "one colour line a frame";
    // This comes before the handles are resolved. The copies are destroyed in the frame that
    // clears the overlay, so the assertion below would fail on it.
    if (fadeStart != 0 && Overlay() == 0.0f) {
      end = frame;
      break;
    }
    const Object* first = run.GetScene().Resolve(slider);
    const Object* last = run.GetScene().Resolve(resting);
    ASSERT_TRUE(first && last) << "frame " << frame;
    if (slideEnd == 0 && first->GetWorldPosition().y == 4.75f) slideEnd = frame;
    if (slideEnd == 0) {
      EXPECT_EQ(last->GetWorldPosition().y, 8.6f) << "only the first copy slides";
    }
    // 48 frames at 60 a second are 0.8 s, and 0.8 × 0.5 = 0.4.
    if (frame == 48) {
      EXPECT_NEAR(Overlay(), 0.4f, 1e-5f) << "darkening at half a unit a second";
      EXPECT_EQ(Alpha(last), Overlay());
    }
    if (fadeStart == 0 && run.LinesStartingWith("timer = ").size() > timers) fadeStart = frame;
    if (fadeStart != 0) {
      EXPECT_EQ(run.LinesStartingWith("timer = ").size(), static_cast<size_t>(frame - fadeStart + 1));
      EXPECT_EQ(Alpha(last), Overlay()) << "the copies fade with the overlay";
    }
  }
  EXPECT_FALSE(run.GetScene().Resolve(slider)) << "destroyed as the overlay clears";
  // At 60 frames a second the slide takes about 2.3 s, the hold 1 s and the fade about 0.47 s.
  EXPECT_NEAR(slideEnd / 60.0f, 2.27f, 0.05f);
  EXPECT_NEAR(fadeStart - slideEnd, 60, 1) << "held for a second, on the first frame at or after it";
  EXPECT_NEAR((end - fadeStart + 1) / 60.0f, 0.47f, 0.02f);
  EXPECT_EQ(run.LinesStartingWith("timer = ").size(), static_cast<size_t>(end - fadeStart + 1));
  EXPECT_EQ(run.logLines.back(), "color = (0.020, 0.000, 0.050, 0.000)") << "only the alpha is touched";

  run.Step(30);
  EXPECT_TRUE(Named("Seven").empty()) << "no copy is left";
  EXPECT_EQ(run.LinesStartingWith("color = ").size(), static_cast<size_t>(end)) << "idle again";
  EXPECT_EQ(Overlay(), 0.0f);
}

TEST_F(ScreenControllerTest, EffectFadesInHoldsAndIsLeftFullyTransparent) {
  // The 20 starts the effect production, and the 0 picks the first particle template.
  screen->OnScreenEvent(0, 20);
  const std::vector<Object*> effects = Named("Effect");
  ASSERT_EQ(effects.size(), 1u);
  const Object* effect = effects[0];
  EXPECT_EQ(effect->GetWorldPosition(), (Vec3{0.0f, 4.75f, 3.9f}));
  EXPECT_EQ(effect->GetWorldRotation(), kIdentityRotation);

  struct Checkpoint {
    float seconds;
    float overlay;
    float effect;
    const char* reason;
  };
  // The overlay gains 0.5 a second and stops at 0.8 after 1.6 s. The effect then rises at the same
  // rate: 0.1 s × 0.5 = 0.05 at 1.7 s, and 0.8 at 3.2 s. Its 3 s run out at 4.6 s, just after the
  // last checkpoint.
  const Checkpoint checkpoints[] = {
      {0.8f, 0.4f, 0.0f, "the screen darkens first"},
      {1.7f, 0.8f, 0.05f, "dark after 1.6 s; the effect starts to show"},
      {3.5f, 0.8f, 0.8f, "the effect fully shown after another 1.6 s"},
      {4.5f, 0.8f, 0.8f, "held until 3 s after it started"},
  };
  float at = 0.0f;
  for (const Checkpoint& c : checkpoints) {
    SCOPED_TRACE(c.reason);
    // Adding 0.5 rounds to the nearest frame. Without it, a float difference slightly below a
    // whole number of frames would lose one in the cast.
    run.Step(static_cast<int>((c.seconds - at) * 60.0f + 0.5f));
    at = c.seconds;
    EXPECT_NEAR(Overlay(), c.overlay, 0.02f);
    EXPECT_NEAR(Alpha(effect), c.effect, 0.02f);
  }
  run.Step(60);
  EXPECT_EQ(Overlay(), 0.0f);
  EXPECT_EQ(Alpha(effect), 0.0f);
  ASSERT_EQ(Named("Effect").size(), 1u) << "the effect object stays, fully transparent";
  run.Step(60);
  EXPECT_EQ(Alpha(effect), 0.0f);
  EXPECT_TRUE(run.LinesStartingWith("color = ").empty());
  EXPECT_TRUE(run.LinesStartingWith("timer = ").empty());
}

TEST_F(ScreenControllerTest, NewEventLeavesTheObjectsOfTheOneItInterrupts) {
  screen->OnScreenEvent(0, 10);
  run.Step(40);
  const std::vector<Object*> first = Named("Bar");
  const float alpha = Alpha(first[3]);
  screen->OnScreenEvent(0, 7);  // no such production: the running one stops where it is
  run.Step(20);
  EXPECT_EQ(Alpha(first[3]), alpha);
  screen->OnScreenEvent(2, 10);
  // Ten seconds are ample for the whole second production. It removes its own "Seven1" copies and
  // clears the overlay, while the ten "Bar" copies of the first one stay in the scene.
  run.Step(600);
  EXPECT_EQ(Named("Bar").size(), 10u) << "copies of an overwritten run are no longer tracked";
  EXPECT_TRUE(Named("Seven1").empty());
  EXPECT_EQ(Overlay(), 0.0f);
}

}  // namespace
}  // namespace velmora
