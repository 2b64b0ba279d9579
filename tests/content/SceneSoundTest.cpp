#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneBuilders.h"
#include "panels/ConfigSettings.h"
#include "platform/Ads.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/MemoryStore.h"
#include "platform/openal/OpenAlAudio.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

TEST(SceneSoundTest, MusicLoopsOnTheMusicGroupAndEveryOtherSourceFeedsTheEffects) {
  struct Case {
    const char* scene;
    SceneBuilder build;
    int musicPlays;
    const char* reason;
  };
  const Case cases[] = {
      {"TitleScene", BuildTitleScene, 1, "music from the first frame of the title"},
      {"GameScene", BuildGameScene, 1, "music under the game"},
  };
  for (const Case& c : cases) {
    test::TestEngine run;
    Scene& scene = run.Load(c.scene, c.build);
    run.Step(3);
    EXPECT_EQ(run.audio.CountPlays("bgm"), c.musicPlays) << c.reason;
    int sources = 0;
    scene.ForEachObject([&](const Object& object) {
      const SoundSource* source = object.GetSoundSource();
      if (source == nullptr) return;
      ++sources;
      const bool music = source->clip != nullptr && source->clip->name == "bgm";
      EXPECT_EQ(source->group, music ? MixerGroup::Bgm : MixerGroup::Sfx)
          << c.scene << " " << object.GetName();
      EXPECT_EQ(source->loop, music) << c.scene << " " << object.GetName();
    });
    EXPECT_GE(sources, 1) << c.scene;
  }
}

float Rms(const std::vector<float>& inSamples) {
  double sum = 0.0;
  for (float s : inSamples)
    sum += static_cast<double>(s) * s;
  return inSamples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / inSamples.size()));
}

// The game scene playing through OpenAL into memory: the settings panel's volumes reach the right sounds.
TEST(SceneSoundTest, TheGameSceneIsHeardThroughOpenAlAndTheVolumesActOnTheirGroups) {
  Log log;
  std::unique_ptr<LoopbackAudio> audio = MakeOpenAlLoopback(log);
  ASSERT_NE(audio, nullptr);
  MemoryStore store;
  SeededRandom random(5);
  HeadlessApp app;
  HouseBannerService banners;
  Engine engine({&store, &random, &log, &app, audio.get(), &banners, nullptr});
  engine.RegisterScene("GameScene", BuildGameScene);
  engine.LoadScene("GameScene");
  engine.StepFrame(kFrameTime);
  auto listen = [&] {
    audio->Render(44100 / 20);  // lets OpenAL's gain ramps settle
    return Rms(audio->Render(44100 / 5));
  };

  EXPECT_EQ(audio->GetMixerLevel("BgmVolume"), -25.0f) << "the settings panel applied the default levels";
  const float music = listen();
  EXPECT_GT(music, 1e-3f) << "the music plays at -25 dB";

  audio->SetMixerLevel("BgmVolume", -80.0f);
  EXPECT_LT(listen(), 1e-5f) << "music muted, nothing else sounding";

  ConfigSettings* settings = engine.GetScene()->FindComponent<ConfigSettings>();
  ASSERT_NE(settings, nullptr);
  settings->SeTest();
  EXPECT_GT(listen(), 1e-3f) << "the test button's lever sound is an effect";

  audio->SetMixerLevel("SfxVolume", -80.0f);
  settings->SeTest();
  EXPECT_LT(listen(), 1e-5f) << "effects muted too";
}

}  // namespace
}  // namespace velmora
