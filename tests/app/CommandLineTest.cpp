/*
 * Hands word lists to ParseCommandLine and checks the ParseResult it returns: the mode, the error
 * text and the fields that the options fill. A single table holds accepted and refused lines side
 * by side, and one loop decides from each row which of the two checks applies. Two further parses
 * then look at what the table leaves out: the scene, frame count and seed, and the list of
 * scripted clicks.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "i18n/TextTable.h"

namespace velmora {
namespace {

TEST(CommandLineTest, OptionsAndTheirErrors) {
  struct Case {
    std::vector<std::string> arguments;
    // Compared only when the line is accepted. In a row with an error part it merely tells the
    // reader which kind of run was asked for, so a wrong mode there goes unnoticed.
    Options::Mode mode;
    std::string errorPart;  ///< empty when the line must be accepted
  };
  // Languages are numbered from 1 on the command line, so the count itself is still valid and
  // count + 1 is the first number refused. With a count of 9 this would be "10" and the error
  // would have to contain "1 to 9". Deriving both from kLanguageCount keeps the row right when
  // languages are added.
  const std::string pastTheLast = std::to_string(i18n::kLanguageCount + 1);
  // Neighbouring rows mark where a rule changes: --taps-per-second accepts 0 while --minutes
  // refuses it, and --press knows "Play" but not "PlayButton". The row that accepts --language 9
  // needs kLanguageCount to be at least 9.
  const Case cases[] = {
      {{}, Options::Mode::Play, ""},
      {{"--headless", "--scene", "GameScene", "--frames", "60", "--seed", "9"}, Options::Mode::Headless, ""},
      {{"--help"}, Options::Mode::Help, ""},
      {{"--version"}, Options::Mode::Version, ""},
      {{"simulate", "--minutes", "5", "--seed", "2", "--report", "r.json"}, Options::Mode::Simulate, ""},
      {{"simulate", "--seed", "2"}, Options::Mode::Simulate, "--minutes"},
      {{"--screenshot", "a.png", "--click", "10,20@5", "--language", "9"}, Options::Mode::Screenshot, ""},
      {{"--frames", "12x"}, Options::Mode::Play, "number"},
      {{"--frames", "-3"}, Options::Mode::Play, "number"},
      {{"--frames"}, Options::Mode::Play, "needs a value"},
      {{"--bogus"}, Options::Mode::Play, "unknown option"},
      {{"--click", "10,20"}, Options::Mode::Play, "X,Y@FRAME"},
      {{"--headless", "--press", "Play@60", "--press", "Config@90"}, Options::Mode::Headless, ""},
      {{"--press", "Nope@60"}, Options::Mode::Play, "no control is named 'Nope'"},
      {{"--press", "PlayButton@60"}, Options::Mode::Play, "no control is named 'PlayButton'"},
      {{"--press", "Play"}, Options::Mode::Play, "NAME@FRAME"},
      {{"--press", "@60"}, Options::Mode::Play, "NAME@FRAME"},
      {{"--press", "Play@-1"}, Options::Mode::Play, "NAME@FRAME"},
      {{"--language", pastTheLast}, Options::Mode::Play, "1 to " + std::to_string(i18n::kLanguageCount)},
      {{"simulate", "--minutes", "1", "--screenshot", "x.png"}, Options::Mode::Simulate, "unknown option"},
      // Numbers out of a sane range: nothing played, or one frame that never ends.
      {{"simulate", "--minutes", "nan"}, Options::Mode::Simulate, "--minutes needs a number above 0"},
      {{"simulate", "--minutes", "inf"}, Options::Mode::Simulate, "--minutes needs a number above 0"},
      {{"simulate", "--minutes", "1e300"}, Options::Mode::Simulate, "--minutes needs a number above 0"},
      {{"simulate", "--minutes", "0"}, Options::Mode::Simulate, "--minutes needs a number above 0"},
      {{"simulate", "--minutes", "1", "--taps-per-second", "inf"}, Options::Mode::Simulate, "from 0 to 60"},
      {{"simulate", "--minutes", "1", "--taps-per-second", "1e9"}, Options::Mode::Simulate, "from 0 to 60"},
      {{"simulate", "--minutes", "1", "--taps-per-second", "0"}, Options::Mode::Simulate, ""},
      // Options the run would ignore, empty names, and runs that cannot be made.
      {{"simulate", "--minutes", "1", "--scene", "DataScene"},
       Options::Mode::Simulate,
       "--scene is not used by simulate"},
      {{"simulate", "--minutes", "1", "--data-dir", "d"},
       Options::Mode::Simulate,
       "--data-dir is not used by simulate"},
      {{"--headless", "--language", "2"},
       Options::Mode::Headless,
       "--language is not used by a headless run"},
      {{"--headless", "--screenshot", "a.png"},
       Options::Mode::Screenshot,
       "--headless is not used by a screenshot"},
      {{"--frames", "60"}, Options::Mode::Play, "--frames is not used when playing in a window"},
      {{"simulate", "--minutes", "1", "--report", ""}, Options::Mode::Simulate, "not an empty one"},
      {{"--screenshot", ""}, Options::Mode::Screenshot, "not an empty one"},
      {{"--screenshot", "f.png", "--frames", "0"}, Options::Mode::Screenshot, "--frames of at least 1"},
      {{"--scene", "Nope"}, Options::Mode::Play, "unknown scene 'Nope'"},
      {{"--screenshot", "f.png", "--scene", "Nope"}, Options::Mode::Screenshot, "unknown scene 'Nope'"},
  };
  for (const Case& c : cases) {
    const ParseResult result = ParseCommandLine(c.arguments);
    std::string line;
    for (const std::string& a : c.arguments)
      line += a + " ";
    // Names the failing row by its command line, since all rows share the same expectations below.
    SCOPED_TRACE(line);
    // The two kinds of row need separate checks: find("") succeeds in any string, so an accepted
    // line sent through the substring check would pass whatever error it gave.
    if (c.errorPart.empty()) {
      EXPECT_EQ(result.error, "");
      EXPECT_EQ(result.options.mode, c.mode);
    } else {
      // A substring match leaves the rest of the wording free to change. A line that is wrongly
      // accepted fails here too, as its empty error cannot contain the part.
      EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    }
  }
  // The table compares modes and errors only, so an option that was accepted but stored nowhere
  // would pass it. These values are read back for that reason.
  const ParseResult full =
      ParseCommandLine({"--headless", "--scene", "DataScene", "--frames", "7", "--seed", "5"});
  EXPECT_EQ(full.options.scene, "DataScene");
  EXPECT_EQ(full.options.frames, 7);
  EXPECT_EQ(full.options.seed, 5u);
  // Clicks and presses keep the order they were given in, so two on one frame land as written.
  const ParseResult script = ParseCommandLine({"--press", "Exit@30", "--click", "10,20@30"});
  // Stops the test before the indexing below could read past the end of a shorter list.
  ASSERT_EQ(script.options.clicks.size(), 2u);
  EXPECT_EQ(script.options.clicks[0].control, "Exit");
  EXPECT_EQ(script.options.clicks[0].frame, 30);
  // Presses and clicks share one list, and an empty control name tells a click at a position from
  // a press by name. The press was written first and stays first although both fall on frame 30.
  EXPECT_EQ(script.options.clicks[1].control, "");
  EXPECT_EQ(script.options.clicks[1].x, 10);
}

}  // namespace
}  // namespace velmora
