#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

/// A scripted click of a headless or screenshot run at a frame: at window pixels, or on a control by name.
struct ScriptedClick {
  int x = 0;
  int y = 0;
  long frame = 0;
  std::string control;  ///< set: a press of the control of this name wherever the scene shows it
};

/// What the command line asks for.
struct Options {
  enum class Mode { Play, Headless, Simulate, Screenshot, Help, Version };
  Mode mode = Mode::Play;
  std::string scene = "TitleScene";
  long frames = 600;
  uint64_t seed = 1;
  std::string dataDir;  ///< empty: the default folder (headless runs keep their store in memory)
  // simulate
  double minutes = 0.0;
  double tapsPerSecond = 2.0;
  std::string reportFile;
  std::string plotFile;
  // screenshot
  std::string screenshotFile;
  int language = 0;  ///< 0 keeps the stored language
  std::vector<ScriptedClick> clicks;
};

struct ParseResult {
  Options options;
  std::string error;  ///< empty when the line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& inArguments);

/// The text of --help.
std::string UsageText();

}  // namespace velmora
