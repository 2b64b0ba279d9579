/*
 * Runs scripted input from command-line words to its effect on a scene, with no window. Each case
 * parses its words after --headless, builds a fresh engine, registers the scenes before loading
 * one, and passes the parsed clicks to StepScriptedFrame frame by frame. The error, the current
 * scene and, where named, a shown object are then compared with the case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "content/Scenes.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// Scripted clicks and presses of a run without a window reach the controls as a player's would.
TEST(ScriptedInputTest, ClicksAndPressesWorkTheControlsWithoutAWindow) {
  struct Case {
    const char* what;
    const char* scene;
    std::vector<std::string> script;  ///< the words of the command line after --headless
    // Frames run from 0 to one less than this, so a script entry must name a smaller frame to take
    // effect. The cases that change scene leave many frames after the last press: 240 for a press
    // at 60.
    int frames;
    const char* sceneAfter;
    const char* shownAfter = "";  ///< an object shown after the last frame
    const char* error = "";       ///< what stops the run; empty when every frame must run
  };
  // The frame numbers matter: Config is still covered by FadePanel at frame 10 but can be pressed
  // at 45. Yes is refused at 45 while its panel is closed, so the case that presses it at 60 works
  // only because Exit was pressed first.
  const Case cases[] = {
      {.what = "Play pressed by name opens the game",
       .scene = "TitleScene",
       .script = {"--press", "Play@10"},
       .frames = 90,
       .sceneAfter = "GameScene"},
      {.what = "a click in the middle of Play opens the game",
       .scene = "TitleScene",
       .script = {"--click", "270,478@10"},
       .frames = 90,
       .sceneAfter = "GameScene"},
      {.what = "the settings button opens its panel",
       .scene = "GameScene",
       .script = {"--press", "Config@45"},
       .frames = 60,
       .sceneAfter = "GameScene",
       .shownAfter = "ConfigPanel"},
      {.what = "a panel's own button, once the panel is open",
       .scene = "GameScene",
       .script = {"--press", "Exit@45", "--press", "Yes@60"},
       .frames = 240,
       .sceneAfter = "TitleScene"},
      {.what = "a control under the panel that fades the scene in",
       .scene = "GameScene",
       .script = {"--press", "Config@10"},
       .frames = 30,
       .sceneAfter = "GameScene",
       .error = "at frame 10, FadePanel lies over the control 'Config' in GameScene"},
      {.what = "a control of a closed panel",
       .scene = "GameScene",
       .script = {"--press", "Yes@45"},
       .frames = 60,
       .sceneAfter = "GameScene",
       .error = "at frame 45, no control 'Yes' is shown in GameScene"},
      {.what = "a control of another scene",
       .scene = "GameScene",
       .script = {"--press", "Play@5"},
       .frames = 30,
       .sceneAfter = "GameScene",
       .error = "at frame 5, no control 'Play' is shown in GameScene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> line = {"--headless"};
    line.insert(line.end(), c.script.begin(), c.script.end());
    const ParseResult parsed = ParseCommandLine(line);
    // A script that does not parse would leave a wrong or empty click list, and the failure would
    // then look like one of the controls.
    ASSERT_EQ(parsed.error, "");
    test::TestEngine run;
    RegisterGameScenes(*run.engine);
    run.engine->LoadScene(c.scene);
    std::string error;
    // The first error ends the run, so the checks below see the scene as it was on the frame that
    // failed.
    for (long frame = 0; frame < c.frames && error.empty(); ++frame)
      StepScriptedFrame(*run.engine, parsed.options.clicks, frame, error);
    // The whole message is compared, including its frame number. For a case without an error this
    // also proves that no frame stopped the run early.
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(run.GetScene().GetName(), c.sceneAfter);
    if (*c.shownAfter != '\0') {
      const Object* shown = run.GetScene().Find(c.shownAfter);
      // The object must exist before its state is read. Being found is not enough, since the case
      // is about it being active.
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(shown->IsActive());
    }
  }
}

}  // namespace
}  // namespace velmora
