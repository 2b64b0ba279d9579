/*
 * Turns the program's arguments into an Options value or one error sentence for the user.
 * ParseCommandLine walks the arguments from left to right and stops at the first mistake; its
 * lambdas take an option's value, check it and note the option in a list. CheckRun then compares
 * that list with what the chosen mode reads, which has to wait until the end because a later
 * argument can still change the mode. The control names for --press and for the help text come
 * from the game scenes themselves.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "app/ScriptedInput.h"
#include "content/Scenes.h"
#include "i18n/TextTable.h"

namespace velmora {

namespace {

// The whole text has to be one number: "12" is taken, "12x" and an empty text are not. A whole
// number too large for T is refused too, and so is a minus sign when T is unsigned, as for the
// seed.
template <class T>
bool ParseNumber(const std::string& inText, T& outValue) {
  if constexpr (std::is_floating_point_v<T>) {
    // strtod rather than from_chars: the browser build's libc++ has no floating-point from_chars. Like
    // from_chars, no leading blank or plus sign and nothing after the number.
    if (inText.empty() || inText.front() == '+' || std::isspace(static_cast<unsigned char>(inText.front())))
      return false;
    char* stop = nullptr;
    // strtod also reads "inf" and "nan", so a caller that needs a finite value has to check the
    // range itself, as ranged does below.
    const double value = std::strtod(inText.c_str(), &stop);
    if (stop != inText.c_str() + inText.size()) return false;
    outValue = static_cast<T>(value);
    return true;
  } else {
    const char* end = inText.data() + inText.size();
    auto [ptr, ec] = std::from_chars(inText.data(), end, outValue);
    return ec == std::errc() && ptr == end && !inText.empty();
  }
}

// Cuts the text at the first comma and the first '@': in "10,20@5" they stand at 2 and 5, which
// gives "10", "20" and "5". The position may be negative, the frame may not. A failure can leave
// outClick partly filled, so the caller has to drop it.
bool ParseClick(const std::string& inText, ScriptedClick& outClick) {
  const size_t comma = inText.find(',');
  const size_t at = inText.find('@');
  if (comma == std::string::npos || at == std::string::npos || at < comma) return false;
  return ParseNumber(inText.substr(0, comma), outClick.x) &&
         ParseNumber(inText.substr(comma + 1, at - comma - 1), outClick.y) &&
         ParseNumber(inText.substr(at + 1), outClick.frame) && outClick.frame >= 0;
}

// Cuts at the last '@', so a name may hold one itself. An empty name is refused because
// ScriptedTaps takes an empty control to mean a click at pixels.
bool ParsePress(const std::string& inText, ScriptedClick& outPress) {
  const size_t at = inText.rfind('@');
  if (at == std::string::npos || at == 0) return false;
  outPress.control = inText.substr(0, at);
  return ParseNumber(inText.substr(at + 1), outPress.frame) && outPress.frame >= 0;
}

// Simulated play beyond a week, or taps faster than one a frame, is a typing slip: refused, not attempted.
constexpr double kMaxMinutes = 7 * 24 * 60;
constexpr double kMaxTapsPerSecond = 60.0;

// The options each kind of run reads: any other is refused, never silently ignored.
struct ModeOptions {
  Options::Mode mode;
  const char* runName;
  std::vector<std::string_view> options;
};
// An option that takes a value needs an entry here for each mode that reads it, besides its branch
// in ParseCommandLine; without one CheckRun refuses it.
const ModeOptions kModeOptions[] = {
    {Options::Mode::Play, "when playing in a window", {"--scene", "--data-dir", "--language"}},
    {Options::Mode::Headless,
     "by a headless run",
     {"--headless", "--scene", "--frames", "--seed", "--data-dir", "--click", "--press"}},
    {Options::Mode::Screenshot,
     "by a screenshot run",
     {"--screenshot", "--scene", "--frames", "--seed", "--data-dir", "--language", "--click", "--press"}},
    {Options::Mode::Simulate,
     "by simulate",
     {"--minutes", "--seed", "--taps-per-second", "--report", "--plot"}},
};

// Why the options given do not fit the run they ask for; empty when they do.
std::string CheckRun(const Options& inOptions, const std::vector<std::string>& inGiven) {
  for (const ModeOptions& mode : kModeOptions) {
    if (mode.mode != inOptions.mode) continue;
    for (const std::string& option : inGiven) {
      // With "--seed 5" alone the mode is still Play, so the answer is "option --seed is not used
      // when playing in a window".
      if (std::find(mode.options.begin(), mode.options.end(), option) == mode.options.end())
        return "option " + option + " is not used " + mode.runName;
    }
  }
  const std::vector<std::string>& scenes = GameSceneNames();
  if (std::find(scenes.begin(), scenes.end(), inOptions.scene) == scenes.end()) {
    std::string names;
    for (const std::string& name : scenes)
      names += (names.empty() ? "" : ", ") + name;
    return "unknown scene '" + inOptions.scene + "' (the scenes are " + names + ")";
  }
  // Zero gets through the number check, but there is no last frame to save unless one has run.
  if (inOptions.mode == Options::Mode::Screenshot && inOptions.frames < 1)
    return "a screenshot run needs --frames of at least 1";
  return {};
}

}  // namespace

std::string UsageText() {
  return "usage: velmora [options]\n"
         "       velmora simulate --minutes M --seed S [--taps-per-second R] [--empty-field] [--report "
         "FILE.json]\n"
         "                        [--plot FILE.svg]\n"
         "\n"
         "Without options the game opens in a window.\n"
         "  --headless                 run without a window at 1/60 s per frame and print a summary\n"
         "  --scene NAME               scene to start: TitleScene, GameScene, DataScene, SSUScene,\n"
         "                             BonusScene (the game scene winning a seven bonus at once)\n"
         "  --frames N                 frames to run (headless and screenshot runs)\n"
         "  --seed S                   seed of the random draws\n"
         "  --data-dir DIR             folder of the saved progress (also $VELMORA_DATA_DIR)\n"
         "  --screenshot FILE.png      render the frames in a window and save the last one\n"
         "  --language N               language number 1.." +
         std::to_string(i18n::kLanguageCount) +
         " for a screenshot run\n"
         "  --click X,Y@FRAME          a click (a touch) at window pixel X,Y on a frame of a headless or\n"
         "                             screenshot run\n"
         "  --press NAME@FRAME         a press of the control NAME (see below) on a frame of a headless or\n"
         "                             screenshot run, as a click in its middle\n"
         "  --help                     this text\n"
         "  --version                  the program's version\n"
         "\n"
         "Controls for --press, by scene:\n" +
         PressableControlsText();
}

ParseResult ParseCommandLine(const std::vector<std::string>& inArguments) {
  ParseResult result;
  Options& options = result.options;
  size_t i = 0;
  // The word counts only as the first argument; further on it is an unknown option. --headless and
  // --screenshot are not taken in this mode, so they cannot switch it to another kind of run.
  if (!inArguments.empty() && inArguments[0] == "simulate") {
    options.mode = Options::Mode::Simulate;
    options.scene = "GameScene";
    i = 1;
  }
  bool sawMinutes = false;
  std::vector<std::string> given;  ///< the options given, each as often as it was
  for (; i < inArguments.size(); ++i) {
    const std::string& argument = inArguments[i];
    // argument was bound before i moves on, so it still names the option in the messages and in
    // given. The next argument is taken whatever it looks like: "--scene --headless" asks for a
    // scene called "--headless".
    auto value = [&](std::string& outValue) {
      if (i + 1 >= inArguments.size()) {
        result.error = "option " + argument + " needs a value";
        return false;
      }
      outValue = inArguments[++i];
      if (outValue.empty()) {
        result.error = "option " + argument + " needs a value, not an empty one";
        return false;
      }
      given.push_back(argument);
      return true;
    };
    auto number = [&](auto& outNumber) {
      std::string text;
      if (!value(text)) return false;
      if (!ParseNumber(text, outNumber) || outNumber < 0) {
        result.error = "option " + argument + " needs a non-negative number, not '" + text + "'";
        return false;
      }
      return true;
    };
    // Clicks and presses share one list in command-line order, which is also the order in which
    // those of the same frame are tapped.
    auto scripted = [&](bool (*inParse)(const std::string&, ScriptedClick&), const char* inForm) {
      std::string text;
      if (!value(text)) return false;
      ScriptedClick click;
      if (!inParse(text, click)) {
        result.error = "option " + argument + " needs " + inForm + ", not '" + text + "'";
        return false;
      }
      options.clicks.push_back(click);
      return true;
    };
    // NaN fails every comparison, so it is refused with the infinities.
    auto ranged = [&](double& outNumber, bool inZeroAllowed, double inMax) {
      if (!number(outNumber)) return false;
      if (!((outNumber > 0.0 || (inZeroAllowed && outNumber == 0.0)) && outNumber <= inMax)) {
        // The cast prints the limit as "10080"; std::to_string of the double would give
        // "10080.000000".
        result.error = "option " + argument + " needs a number " + (inZeroAllowed ? "from 0" : "above 0") +
                       " to " + std::to_string(static_cast<long>(inMax));
        return false;
      }
      return true;
    };
    bool ok = true;
    const bool simulate = options.mode == Options::Mode::Simulate;
    // Help and version return at once without an error: what follows them is not read and CheckRun
    // is skipped. A mistake before them has already ended the loop.
    if (argument == "--help" || argument == "-h") {
      options.mode = Options::Mode::Help;
      return result;
    } else if (argument == "--version") {
      options.mode = Options::Mode::Version;
      return result;
    } else if (argument == "--headless" && !simulate) {
      given.push_back(argument);
      // Screenshot stays whichever option comes first, so in both orders CheckRun sees a
      // screenshot run and refuses --headless.
      if (options.mode != Options::Mode::Screenshot) options.mode = Options::Mode::Headless;
    } else if (argument == "--scene") {
      ok = value(options.scene);
    } else if (argument == "--frames") {
      ok = number(options.frames);
    } else if (argument == "--seed") {
      ok = number(options.seed);
    } else if (argument == "--data-dir") {
      ok = value(options.dataDir);
    } else if (argument == "--minutes" && simulate) {
      ok = ranged(options.minutes, false, kMaxMinutes);
      sawMinutes = true;
    } else if (argument == "--taps-per-second" && simulate) {
      ok = ranged(options.tapsPerSecond, true, kMaxTapsPerSecond);
    } else if (argument == "--empty-field" && simulate) {
      options.emptyField = true;
    } else if (argument == "--report" && simulate) {
      ok = value(options.reportFile);
    } else if (argument == "--plot" && simulate) {
      ok = value(options.plotFile);
    } else if (argument == "--screenshot" && !simulate) {
      ok = value(options.screenshotFile);
      options.mode = Options::Mode::Screenshot;
    } else if (argument == "--language" && !simulate) {
      ok = number(options.language);
      if (ok && !i18n::HasTexts(options.language)) {
        result.error = "option --language needs a number from 1 to " + std::to_string(i18n::kLanguageCount);
        ok = false;
      }
    } else if (argument == "--click" && !simulate) {
      ok = scripted(ParseClick, "X,Y@FRAME");
    } else if (argument == "--press" && !simulate) {
      ok = scripted(ParsePress, "NAME@FRAME");
      // back() is the press just added, so it may be read only when ok is true. Passing means that
      // some scene has the control; whether it is shown on the wanted frame turns out during the
      // run.
      if (ok && !IsPressable(options.clicks.back().control)) {
        result.error =
            "option --press: no control is named '" + options.clicks.back().control + "' (see --help)";
        ok = false;
      }
    } else {
      result.error = "unknown option '" + argument + "' (see --help)";
      ok = false;
    }
    if (!ok) return result;
  }
  // The default of 0 minutes is a length that ranged itself refuses, so there is nothing to fall
  // back on.
  if (options.mode == Options::Mode::Simulate && !sawMinutes) {
    result.error = "simulate needs --minutes M";
  } else {
    result.error = CheckRun(options, given);
  }
  return result;
}

}  // namespace velmora
