/*
 * Exercises the settings panel's component from stored values to their visible effect on camera,
 * lamps, mixer and sliders. Each test calls Load to build a scene, changes sliders or the store,
 * and then reads the results back. The store and the mixer belong to the engine held in run and
 * outlive a scene, so a second Load stands for the next start of the program. A probe component
 * records what was already applied when it started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cabinet/LEDControll.h"
#include "panels/ConfigSettings.h"
#include "platform/Store.h"
#include "platform/headless/RecordingAudio.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// What the scene's other components see when they start: the settings must already be applied.
class StartProbe : public Component {
 public:
  // Takes copies, since the mixer and the camera may change later in the test. It dereferences
  // camera, which Load assigns only after AddComponent has returned, so this must not run from
  // within AddComponent.
  void OnCreate() override {
    bgmAtStart = GetMixer().GetFloat("BgmVolume");
    cameraAtStart = camera->GetWorldPosition();
  }
  Object* camera = nullptr;
  float bgmAtStart = 0.0f;
  Vec3 cameraAtStart{0.0f};
};

// The value is left unset on purpose: what a test later reads from the slider was put there by the
// settings or by SetSlider. The scene owns the object, so the reference is good only while that
// scene lives.
Object& Slider(Scene& ioScene, float inMin, float inMax) {
  Object& object = ioScene.CreateObject("slider");
  object.SetUi({.kind = UiKind::Slider, .minValue = inMin, .maxValue = inMax});
  return object;
}

// The camera looks a little down at the cabinet, so its forward axis is not +z.
const Quat kCameraTilt = glm::angleAxis(glm::radians(12.0f), Vec3(1.0f, 0.0f, 0.0f));

class ConfigSettingsTest : public ::testing::Test {
 protected:
  /// Loads a game scene as a run of the program would: the settings, the lamps and a probe that starts
  /// before them.
  void Load() {
    // Each call replaces the raw pointers below with objects of the new scene. Pointers that a
    // test copied from an earlier scene must not be used after it.
    run.Load("GameScene", [this](Scene& scene) {
      Object& camera = scene.CreateObject("Main Camera");
      camera.SetLocalPosition({0.0f, 3.0f, -12.5f});
      camera.SetLocalRotation(kCameraTilt);
      // The probe is created ahead of the settings, so creation order alone cannot explain stored
      // values showing up in its readings.
      probe = &scene.CreateObject("Probe").AddComponent<StartProbe>();
      probe->camera = &camera;

      Object& controller = scene.CreateObject("GameController");
      leds = &controller.AddComponent<LEDControll>();
      const auto lamp = [&scene] {
        Object& object = scene.CreateObject("lamp");
        // Each lamp gets a material of its own, so changing one lamp cannot recolour another.
        object.SetRenderable("disc", std::make_shared<Material>());
        return &object;
      };
      for (int i = 0; i < 11; ++i)
        leds->LEDObj.push_back(lamp());
      for (int i = 0; i < 2; ++i)
        leds->LEDNowObj.push_back(lamp());

      Object& panel = scene.CreateObject("ConfigPanel");
      panel.AddSoundSource();
      settings = &panel.AddComponent<ConfigSettings>();
      settings->gameControllerObj = &controller;
      settings->mainCamera = &camera;
      settings->mixer = &run.engine->GetMixer();
      // The expected values of the clamping test depend on these ranges: -100 becomes -16 and -1
      // becomes -9. Change both together.
      settings->distanceToMachineSlider = &Slider(scene, -16.0f, -9.0f);
      settings->flashingMaxSlider = &Slider(scene, 0.0f, 1.0f);
      settings->bgmSlider = &Slider(scene, -80.0f, 0.0f);
      settings->seSlider = &Slider(scene, -80.0f, 0.0f);
      settings->leverOnSe = lever;
    });
  }
  static void SetSlider(Object* ioSlider, float inValue) { ioSlider->GetUi()->SetValue(inValue); }
  static float ValueOf(const Object* inSlider) { return inSlider->GetUi()->value; }
  Vec3 Camera() const { return settings->mainCamera->GetWorldPosition(); }
  // The camera sits on its own forward axis, at a signed distance from the point (0, 3, 0). With
  // the 12 degree tilt the axis is about (0, -0.208, 0.978), so -12.5 gives roughly (0, 5.60,
  // -12.23): behind that point and above it.
  static Vec3 Expected(float inDistance) {
    return kCameraTilt * Vec3(0.0f, 0.0f, 1.0f) * inDistance + Vec3(0.0f, 3.0f, 0.0f);
  }

  test::TestEngine run;
  ClipRef lever = std::make_shared<AudioClip>(AudioClip{"lever", 44100, {0.0f, 0.3f}});
  StartProbe* probe = nullptr;
  LEDControll* leds = nullptr;
  ConfigSettings* settings = nullptr;
};

// Compares with a tolerance because the position passes through a quaternion rotation in floats.
// The checks are not fatal, so one failure still reports all three axes.
void ExpectNear(Vec3 inActual, Vec3 inExpected) {
  EXPECT_NEAR(inActual.x, inExpected.x, 1e-4f);
  EXPECT_NEAR(inActual.y, inExpected.y, 1e-4f);
  EXPECT_NEAR(inActual.z, inExpected.z, 1e-4f);
}

TEST_F(ConfigSettingsTest, FirstRunDefaults) {
  Load();
  // Load puts the camera at (0, 3, -12.5), which is not on the tilted axis. This passes only if
  // the default distance was really applied, not if the camera was left where the scene placed it.
  ExpectNear(Camera(), Expected(-12.5f));
  ExpectNear(settings->campos, Expected(-12.5f));
  EXPECT_EQ(settings->mainCamera->GetWorldRotation(), kCameraTilt) << "the rotation is left alone";
  EXPECT_FLOAT_EQ(leds->flashingMax, 0.7f);
  EXPECT_FLOAT_EQ(ValueOf(settings->flashingMaxSlider), 0.7f);
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("BgmVolume"), -25.0f);
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("SfxVolume"), -25.0f);
  EXPECT_FALSE(run.memoryStore.HasKey("DistanceToMachine")) << "nothing is written until a slider moves";
}

TEST_F(ConfigSettingsTest, ValuesStoredInOneRunAreAppliedAtTheNextStart) {
  Load();
  // Pairs a slider with the operation its movement triggers. The slider is a pointer to member, so
  // it is resolved through settings at the time of use.
  struct Change {
    Object* ConfigSettings::*slider;
    const char* operation;
    float value;
  };
  const Change changes[] = {{&ConfigSettings::distanceToMachineSlider, "ChangeDistanceToCamera", -10.0f},
                            {&ConfigSettings::flashingMaxSlider, "ChangeFlashingMax", 0.35f},
                            {&ConfigSettings::bgmSlider, "ChangeBgmVolume", -40.0f},
                            {&ConfigSettings::seSlider, "ChangeSfxVolume", -5.0f}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.operation);
    // Sampled afresh for each change, so the check below demands exactly one flush per change,
    // neither none nor several.
    const int flushes = run.memoryStore.GetFlushCount();
    SetSlider(settings->*change.slider, change.value);
    // A queued action runs during a step, so without the Step that follows nothing would have
    // changed yet.
    run.engine->QueueAction(Bind(*settings, change.operation));
    run.Step();
    EXPECT_EQ(run.memoryStore.GetFlushCount(), flushes + 1) << "each change is made durable";
  }
  ExpectNear(Camera(), Expected(-10.0f));
  EXPECT_FLOAT_EQ(leds->flashingMax, 0.35f);
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("BgmVolume"), -40.0f);
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("SfxVolume"), -5.0f);

  // The next run: a fresh mixer level and scene; the panel is never opened.
  run.engine->GetMixer().SetFloat("BgmVolume", 0.0f);
  Load();
  EXPECT_FLOAT_EQ(ValueOf(settings->distanceToMachineSlider), -10.0f);
  ExpectNear(Camera(), Expected(-10.0f));
  EXPECT_FLOAT_EQ(leds->flashingMax, 0.35f);
  // The level was set to 0 before this load, so -40 can only have come from the store.
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("BgmVolume"), -40.0f);
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("SfxVolume"), -5.0f);
  EXPECT_FLOAT_EQ(probe->bgmAtStart, -40.0f) << "applied before any other component starts";
  ExpectNear(probe->cameraAtStart, Expected(-10.0f));
}

// Each row overwrites both keys and loads again on the same store. The damaged row comes after a
// row that ended at -9 and -80, so getting -12.5 and -25 shows a return to the defaults and not to
// the last values used.
TEST_F(ConfigSettingsTest, StoredValuesOutsideARangeAreAppliedAsTheSliderClampsThem) {
  struct Case {
    float distance;
    float bgm;
    float expectedDistance;
    float expectedBgm;
    const char* why;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {.distance = -100.0f,
       .bgm = 12.0f,
       .expectedDistance = -16.0f,
       .expectedBgm = 0.0f,
       .why = "beyond both ends"},
      {.distance = -1.0f,
       .bgm = -500.0f,
       .expectedDistance = -9.0f,
       .expectedBgm = -80.0f,
       .why = "the other ends"},
      {.distance = nan,
       .bgm = inf,
       .expectedDistance = -12.5f,
       .expectedBgm = -25.0f,
       .why = "a damaged value counts as absent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    run.memoryStore.SetFloat("DistanceToMachine", c.distance);
    run.memoryStore.SetFloat("BgmVolume", c.bgm);
    Load();
    EXPECT_FLOAT_EQ(ValueOf(settings->distanceToMachineSlider), c.expectedDistance);
    ExpectNear(Camera(), Expected(c.expectedDistance));
    EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("BgmVolume"), c.expectedBgm);
  }
}

TEST_F(ConfigSettingsTest, SameDistanceTwiceGivesTheSamePlace) {
  Load();
  SetSlider(settings->distanceToMachineSlider, -14.0f);
  // Called directly, not queued, so the effect can be read without a step.
  settings->ChangeDistanceToCamera();
  const Vec3 first = Camera();
  settings->ChangeDistanceToCamera();
  // Exact equality is intended: a method that moved the camera relative to its present place would
  // shift it on the second call.
  EXPECT_EQ(Camera(), first) << "the previous position plays no part";
  ExpectNear(first, Expected(-14.0f));
}

// All three presses are queued before a single step, so they fall in the same frame. Three
// recorded plays show that a press does not replace or swallow the one before it.
TEST_F(ConfigSettingsTest, EachTestPressStartsAnotherOneShot) {
  Load();
  for (int press = 0; press < 3; ++press)
    run.engine->QueueAction(Bind(*settings, "SeTest"));
  run.Step();
  EXPECT_EQ(run.audio.CountPlays("lever"), 3);
  for (const PlayRecord& play : run.audio.GetPlays())
    EXPECT_TRUE(play.oneShot);
}

}  // namespace
}  // namespace velmora
