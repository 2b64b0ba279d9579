/*
 * Checks the services around the engine: which addresses may be opened, how the browser is
 * started, language names, and the user interface's hit test. The browser test changes the PATH of
 * the whole process and puts it back after each case. The interface tests build small scenes and
 * ask IsPointerOverUi about touches placed in the engine's input, once from inside a frame step.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/App.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessApp.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

TEST(WebAddressTest, OnlyHttpAndHttpsWithAHostAndNoControlCharacters) {
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://example.org/sounds", true},
      {"http://example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://a b", false},
      {"https://a\nb", false},
      {"-https://x", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsWebAddress(c.url), c.accepted) << c.url;
  HeadlessApp app;
  EXPECT_FALSE(app.OpenUrl("ftp://example.org"));
  EXPECT_TRUE(app.OpenUrl("https://example.org"));
  // The refused ftp address leaves no record, so only the accepted one is counted.
  EXPECT_EQ(app.GetOpenedUrls().size(), 1u);
}

// The real opener started from a PATH the test controls: one that takes its time to start the browser, and
// none at all.
TEST(LaunchBrowserTest, TheGameNeverWaitsForTheOpenerAndAMissingOneIsRefused) {
  struct Case {
    const char* reason;
    const char* opener;  ///< the script installed as xdg-open; null for none
    bool started;
  };
  const Case cases[] = {
      {"no opener on the PATH", nullptr, false},
      {"an opener that takes 5 s to hand the page on", "#!/bin/sh\n/bin/sleep 5\n", true},
  };
  // Left in place at the end, as the slow opener still reads its script: the next run clears it.
  const std::filesystem::path bin = std::filesystem::temp_directory_path() / "velmora-opener-test";
  // Copied into a string, because the setenv calls below may invalidate the pointer that getenv
  // returned.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    if (c.opener != nullptr) {
      // The temporary stream closes at the end of this statement, so the script is fully written
      // before it is made executable and started.
      std::ofstream(bin / "xdg-open") << c.opener;
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    // The test's directory becomes the whole PATH, so an opener installed on the machine cannot be
    // found. This is also why the script calls sleep by its full path.
    setenv("PATH", bin.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LaunchBrowser("https://example.org/sounds"), c.started);
    // The limit lies well below the script's 5 s, so waiting for the opener to finish would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the game froze";
    setenv("PATH", path.c_str(), 1);
  }
}

// Covers a code with region and encoding, one with a hyphen, a bare language, and an unknown code,
// which gets a name of its own instead of an empty string.
TEST(LocaleTest, LanguageNamesOfLocaleCodes) {
  EXPECT_EQ(LanguageNameOfLocale("ja_JP.UTF-8"), "Japanese");
  EXPECT_EQ(LanguageNameOfLocale("zh-TW"), "Chinese");
  EXPECT_EQ(LanguageNameOfLocale("de"), "German");
  EXPECT_EQ(LanguageNameOfLocale("xx"), "Unknown");
}

TEST(UiTest, LetterboxedCanvasAndTheOverUiTestFollowVisibility) {
  // A square window: the 540 x 960 canvas is scaled to the height and centred.
  const Vec2 centre = ScreenToCanvas({500.0f, 500.0f}, 1000, 1000);
  // The scale is 1000 / 960, so the canvas is 562.5 pixels wide with a bar of 218.75 on each side.
  // (500 - 218.75) / (1000 / 960) = 270, and 500 / (1000 / 960) = 480.
  EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 480.0f, 1e-3f);

  test::TestEngine run;
  run.Load("S", [](Scene& scene) {
    Object& panel = scene.CreateObject("panel");
    UiElement button;
    button.kind = UiKind::Button;
    button.rect = {0.0f, 0.0f, 100.0f, 100.0f};
    scene.CreateObject("button", &panel).SetUi(button);
    UiElement label;
    label.kind = UiKind::Text;
    label.rect = {200.0f, 0.0f, 100.0f, 100.0f};
    label.raycastTarget = false;
    scene.CreateObject("label").SetUi(label);
  });
  InputState& input = run.engine->GetInput();
  // Finger 0 lies inside the button and finger 1 inside the label, whose rectangle spans x from
  // 200 to 300. Only the label's raycastTarget flag makes finger 1 miss.
  input.touches = {{0, {50.0f, 50.0f}}, {1, {250.0f, 50.0f}}};
  EXPECT_TRUE(IsPointerOverUi(run.GetScene(), input, 0));
  EXPECT_FALSE(IsPointerOverUi(run.GetScene(), input, 1)) << "a text that takes no clicks";
  EXPECT_FALSE(IsPointerOverUi(run.GetScene(), input, 7)) << "no such finger";
  // The button itself stays active; it must stop counting because its parent is hidden.
  run.GetScene().Find("panel")->SetActive(false);
  EXPECT_FALSE(IsPointerOverUi(run.GetScene(), input, 0)) << "hidden with its panel";
}

TEST(UiTest, SliderValueIsClamped) {
  UiElement slider;
  slider.kind = UiKind::Slider;
  slider.minValue = -80.0f;
  slider.maxValue = 0.0f;
  slider.SetValue(12.0f);
  EXPECT_EQ(slider.value, 0.0f);
  slider.SetValue(-200.0f);
  EXPECT_EQ(slider.value, -80.0f);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Hides its own button when pressed, as the buttons that open a panel do.
class HidingButton : public Component {
 public:
  HidingButton() {
    RegisterOperation("Press", [this] { GetObject().SetActive(false); });
  }
};

// Asks, in its frame step, what a shooter asks before it drops a coin.
class TouchWatcher : public Component {
 public:
  void OnFrame() override {
    // Written only while the pointer is down, so a later frame without a touch keeps the last
    // answer.
    if (GetInput().pointerDown) sawOverUi = IsPointerOverUi(GetScene(), GetInput(), 0);
  }
  bool sawOverUi = false;
};

TEST(UiTest, AButtonThatHidesItselfStillOwnsTheTouchThatPressedIt) {
  test::TestEngine run;
  HidingButton* button = nullptr;
  TouchWatcher* watcher = nullptr;
  run.Load("S", [&](Scene& scene) {
    UiElement element;
    element.kind = UiKind::Button;
    element.rect = {0.0f, 0.0f, 100.0f, 100.0f};
    Object& object = scene.CreateObject("button");
    object.SetUi(element);
    button = &object.AddComponent<HidingButton>();
    watcher = &scene.CreateObject("watcher").AddComponent<TouchWatcher>();
  });
  run.engine->GetInput().Tap({50.0f, 50.0f});
  // Queued actions run at the start of the frame, before the frame steps. The button is thus
  // already inactive when the watcher asks, and a hit test that looked only at current visibility
  // would answer false.
  run.engine->QueueAction(Bind(*button, "Press"));
  run.Step();
  EXPECT_FALSE(button->GetObject().IsActiveSelf());
  EXPECT_TRUE(watcher->sawOverUi) << "the press must not fall through to the playfield";
}

}  // namespace
}  // namespace velmora
