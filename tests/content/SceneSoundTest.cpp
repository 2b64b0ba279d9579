/*
 * Checks the sound of the built scenes at two levels. The first test inspects the sources of each
 * scene and the play counts of a test engine. The others build an Engine by hand on a loopback
 * OpenAL device, which renders into memory, and measure the samples: their RMS to tell sound from
 * silence, their peak to find anything over full scale. Game time and audio time advance
 * separately there, one through StepFrame and the other through Render, so a test decides how the
 * two keep pace.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bank/CoinHolder.h"
#include "content/SceneBuilders.h"
#include "lottery/LotteryTable.h"
#include "panels/ConfigSettings.h"
#include "platform/Ads.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/MemoryStore.h"
#include "platform/openal/OpenAlAudio.h"
#include "reels/ReelController.h"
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
    // A fresh engine for each scene, so that the play count starts from nothing.
    test::TestEngine run;
    Scene& scene = run.Load(c.scene, c.build);
    run.Step(3);
    EXPECT_EQ(run.audio.CountPlays("bgm"), c.musicPlays) << c.reason;
    int sources = 0;
    scene.ForEachObject([&](const Object& object) {
      const SoundSource* source = object.GetSoundSource();
      if (source == nullptr) return;
      ++sources;
      // A source without a clip counts as an effect, and so must be in the Sfx group and must not
      // loop.
      const bool music = source->clip != nullptr && source->clip->name == "bgm";
      EXPECT_EQ(source->group, music ? MixerGroup::Bgm : MixerGroup::Sfx)
          << c.scene << " " << object.GetName();
      EXPECT_EQ(source->loop, music) << c.scene << " " << object.GetName();
    });
    // Without this a scene with no sources would pass, since the checks in the loop would not run.
    EXPECT_GE(sources, 1) << c.scene;
  }
}

float Rms(const std::vector<float>& inSamples) {
  double sum = 0.0;
  for (float s : inSamples)
    sum += static_cast<double>(s) * s;
  // The root of the mean square: 0.6 and -0.8 give a sum of 1.0, a mean of 0.5 and a result of
  // about 0.707. Empty input gives 0 and avoids a division by zero.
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
  // The engine is given pointers to the objects above, so it is declared after them and destroyed
  // before them.
  Engine engine({&store, &random, &log, &app, audio.get(), &banners, nullptr});
  engine.RegisterScene("GameScene", BuildGameScene);
  engine.LoadScene("GameScene");
  engine.StepFrame(kFrameTime);
  // Drops a twentieth of a second (2205 at 44100 a second), then measures a fifth (8820). The
  // engine isn't stepped while listening, so what is heard comes from sounds already started.
  auto listen = [&] {
    audio->Render(44100 / 20);  // lets OpenAL's gain ramps settle
    return Rms(audio->Render(44100 / 5));
  };

  EXPECT_EQ(audio->GetMixerLevel("BgmVolume"), -25.0f) << "the settings panel applied the default levels";
  const float music = listen();
  EXPECT_GT(music, 2e-4f) << "the music plays at -25 dB, under the effects";

  // The music goes first, so that the lever sound can then be heard alone.
  audio->SetMixerLevel("BgmVolume", -80.0f);
  EXPECT_LT(listen(), 1e-5f) << "music muted, nothing else sounding";

  ConfigSettings* settings = engine.GetScene()->FindComponent<ConfigSettings>();
  ASSERT_NE(settings, nullptr);
  settings->SeTest();
  EXPECT_GT(listen(), 1e-3f) << "the test button's lever sound is an effect";

  audio->SetMixerLevel("SfxVolume", -80.0f);
  // The sound is started again, so that the silence comes from the muted group and not from the
  // earlier sound having ended.
  settings->SeTest();
  EXPECT_LT(listen(), 1e-5f) << "effects muted too";
}

// A busy minute of the game through OpenAL with both sliders at the top: taps eight times a second, the pile
// pouring into the pocket, a seven bonus and a bar bonus with their payouts. Nothing may go over full scale.
TEST(SceneSoundSlowTest, ABusyMinuteAtTheTopSettingsNeverGoesOverFullScale) {
  Log log;
  log.SetSink([](std::string_view) {});
  std::unique_ptr<LoopbackAudio> audio = MakeOpenAlLoopback(log);
  ASSERT_NE(audio, nullptr);
  MemoryStore store;
  // Stored before the scene is loaded, because the settings panel applies the stored levels while
  // loading; the level is checked below before a single frame has run.
  store.SetFloat("SfxVolume", 0.0f);
  store.SetFloat("BgmVolume", 0.0f);
  SeededRandom random(3);
  HeadlessApp app;
  HouseBannerService banners;
  Engine engine({&store, &random, &log, &app, audio.get(), &banners, [] { return MakeBulletPhysics(); }});
  engine.RegisterScene("GameScene", BuildGameScene);
  engine.LoadScene("GameScene");
  Scene& scene = *engine.GetScene();
  ReelController* reels = scene.FindComponent<ReelController>();
  CoinHolder* bank = scene.FindComponent<CoinHolder>();
  ASSERT_NE(reels, nullptr);
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(audio->GetMixerLevel("SfxVolume"), 0.0f);

  struct Bonus {
    int second;
    int role;
    int payout;
  };
  const Bonus bonuses[] = {{10, RoleCode::Seven, 100}, {35, RoleCode::Bar, 48}};
  constexpr int kFrames = 60 * 60;
  size_t next = 0;
  long overs = 0;
  float loudest = 0.0f;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (bank->GetCoinAmount() <= 0) bank->GetCoin();
    // Frames 0 and 7 of each 15 give gaps of 7 and 8 frames, which is eight taps in 60 frames. The
    // x of a tap moves about between 0 and 540: frame 7 gives 889 % 541 = 348, frame 15 gives 282.
    if (frame % 15 == 0 || frame % 15 == 7) {
      engine.GetInput().Tap({static_cast<float>((frame * 127) % 541), 480.0f});
    }
    // Each bonus starts at the first moment after its second when the reels are free.
    if (next < std::size(bonuses) && frame >= bonuses[next].second * 60 && !reels->GetProductionFlg()) {
      reels->LeverOn(bonuses[next].role, 2.0f, 2.0f, 2.0f, 10.0f, bonuses[next].payout, 0);
      ++next;
    }
    engine.StepFrame(1.0f / 60.0f);
    // 44100 / 60 is 735 for each game frame, so audio and game advance together and 3600 frames
    // render the full minute.
    for (float sample : audio->Render(44100 / 60)) {
      // Adds 1 for each sample beyond full scale in either direction; exactly 1.0 is still
      // allowed.
      overs += std::abs(sample) > 1.0f;
      loudest = std::max(loudest, std::abs(sample));
    }
  }
  EXPECT_EQ(overs, 0) << "loudest sample " << loudest;
  // Room to spare: the mix stays clear of OpenAL Soft's limiter, so an OpenAL without one does not clip
  // either.
  EXPECT_LT(loudest, 0.9f);
  EXPECT_GT(loudest, 0.1f) << "the minute was heard";
  // If a bonus never found the reels free, the peak would be taken from a quieter minute than the
  // one intended.
  EXPECT_EQ(next, std::size(bonuses)) << "both bonuses played";
}

}  // namespace
}  // namespace velmora
