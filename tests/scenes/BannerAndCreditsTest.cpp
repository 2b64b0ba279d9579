/*
 * Runs the ad banner, the credits page and the key-held sound component in a test engine and reads
 * the results from its recorded banners, opened addresses and plays. Settings reach the components
 * through environment variables, so a test sets them with ScopedEnv before it loads the scene. The
 * scene's creation callback hands the component pointer back to the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/headless/HeadlessApp.h"
#include "platform/headless/RecordingAudio.h"
#include "scenes/AdMobBanner.h"
#include "scenes/SSUSceneController.h"
#include "scenes/SeTest.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable while an empty string sets it to empty; the tests below
  // expect different results from the two for the credits page.
  ScopedEnv(const char* inName, const char* inValue) : mName(inName) {
    // The old value is copied because a later setenv may invalidate the pointer from getenv.
    // mHadOld tells a variable that was unset from one that was empty.
    if (const char* old = std::getenv(inName)) mOld = old, mHadOld = true;
    if (inValue != nullptr) {
      setenv(inName, inValue, 1);
    } else {
      unsetenv(inName);
    }
  }
  // The environment belongs to the whole process, so without this a setting would leak into the
  // tests that run afterwards.
  ~ScopedEnv() {
    if (mHadOld) {
      setenv(mName.c_str(), mOld.c_str(), 1);
    } else {
      unsetenv(mName.c_str());
    }
  }

 private:
  std::string mName;
  std::string mOld;
  bool mHadOld = false;
};

class BannerTest : public ::testing::Test {
 protected:
  // May be called repeatedly: each call replaces the scene and points banner at the new component.
  void Load() {
    run.Load("S",
             [this](Scene& scene) { banner = &scene.CreateObject("AdMob").AddComponent<AdMobBanner>(); });
  }
  test::TestEngine run;
  AdMobBanner* banner = nullptr;
};

TEST_F(BannerTest, CreatedAndLoadedAtCreationForTheConfiguredUnit) {
  // Must come before Load, because the banner is requested while the scene is being created.
  ScopedEnv unit("VELMORA_AD_UNIT_ID", "unit-under-test");
  Load();
  ASSERT_EQ(run.banners.GetBanners().size(), 1u);
  EXPECT_EQ(run.banners.GetBanners()[0].adUnitId, "unit-under-test");
  EXPECT_TRUE(run.banners.GetBanners()[0].loaded);
  EXPECT_EQ(banner->adUnitId, "unit-under-test");
}

TEST_F(BannerTest, UnsetOrEmptyUnitFallsBackToTheDefault) {
  // The cast gives both list elements the type const char*; a bare nullptr next to a string
  // literal would leave the list's type undeducible.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv unit("VELMORA_AD_UNIT_ID", value);
    EXPECT_FALSE(ConfiguredAdUnitId().empty());
  }
}

TEST_F(BannerTest, DestroyReleasesOnceAndAReloadNeverLeavesASecondBanner) {
  Load();
  banner->BannerViewDestroy();
  EXPECT_TRUE(run.banners.GetBanners().empty());
  // A second destroy with no banner left must change nothing.
  banner->BannerViewDestroy();
  EXPECT_TRUE(run.banners.GetBanners().empty());
  // A scene replaced without passing through the destroy operation (the language reload) releases its banner.
  for (int i = 0; i < 5; ++i)
    Load();
  EXPECT_EQ(run.banners.GetBanners().size(), 1u);
  // The id shows that the one survivor belongs to the newest component and not to an earlier load.
  EXPECT_EQ(run.banners.GetBanners()[0].id, banner->bannerView);
}

class CreditsTest : public ::testing::Test {
 protected:
  void Load() {
    run.Load("SSUScene", [this](Scene& scene) {
      controller = &scene.CreateObject("SSUSceneController").AddComponent<SSUSceneController>();
    });
  }
  test::TestEngine run;
  SSUSceneController* controller = nullptr;
};

TEST_F(CreditsTest, EachPressAsksThePlatformOnceForItsPage) {
  ScopedEnv site1("VELMORA_SOUND_SITE_1", "https://one.example/coins");
  ScopedEnv site2("VELMORA_SOUND_SITE_2", "http://two.example/");
  Load();
  controller->OpenNicoNiCommonsSite();
  controller->OpenSoundEffectLabSite();
  controller->OpenSoundEffectLabSite();
  // The repeated address is deliberate: two presses must give two requests, in the order of the
  // presses.
  EXPECT_EQ(
      run.app.GetOpenedUrls(),
      (std::vector<std::string>{"https://one.example/coins", "http://two.example/", "http://two.example/"}));
}

TEST_F(CreditsTest, AddressesComeFromSettingsAndOnlyWebAddressesOpen) {
  struct Case {
    const char* value;
    bool opens;
    const char* why;
  };
  const Case cases[] = {
      {nullptr, true, "the build's default page"},
      {"", false, "an empty setting switches the page off"},
      {"file:///etc/passwd", false, "not a web address"},
      {"https://x.example/a b", false, "a space could split the address"},
      {"javascript:alert(1)", false, "not a web address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScopedEnv site("VELMORA_SOUND_SITE_1", c.value);
    Load();
    controller->OpenNicoNiCommonsSite();
    EXPECT_EQ(run.app.GetOpenedUrls().size(), c.opens ? 1u : 0u);
    // All cases share one fixture, so the opened addresses are cleared here; otherwise the one
    // from the first case would still be counted in the second, which expects none.
    run.app = HeadlessApp();
  }
}

TEST(SeTestTest, PlaysOneShotEveryFrameWhileLeftArrowHeld) {
  test::TestEngine run;
  auto clip = std::make_shared<AudioClip>(AudioClip{"test_clip", 44100, {0.0f, 0.5f}});
  run.Load("S", [&](Scene& scene) {
    Object& object = scene.CreateObject("SeTest");
    object.AddSoundSource();
    object.AddComponent<SeTest>().sound1 = clip;
  });
  // Two frames without the key give no play, three with it give three: the sound follows the held
  // state, not the moment of pressing.
  run.Step(2);
  EXPECT_EQ(run.audio.CountPlays("test_clip"), 0);
  run.engine->GetInput().leftArrowHeld = true;
  run.Step(3);
  EXPECT_EQ(run.audio.CountPlays("test_clip"), 3);
  for (const PlayRecord& play : run.audio.GetPlays())
    EXPECT_TRUE(play.oneShot);
  run.engine->GetInput().leftArrowHeld = false;
  run.Step(2);
  EXPECT_EQ(run.audio.CountPlays("test_clip"), 3);
}

}  // namespace
}  // namespace velmora
