/*
 * Turns the command line into one mode, runs it and returns its result as the exit status; a parse
 * error goes to standard error and ends with 2 before any mode starts.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/Simulate.h"
#include "app/Windowed.h"

int main(int argc, char** argv) {
  using velmora::Options;
  // The program's own name in argv[0] is left out.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const velmora::ParseResult parsed = velmora::ParseCommandLine(arguments);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "velmora: %s\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = parsed.options;
  switch (options.mode) {
    case Options::Mode::Help:
      std::fputs(velmora::UsageText().c_str(), stdout);
      return 0;
    case Options::Mode::Version:
      std::printf("velmora %s\n", VELMORA_VERSION);
      return 0;
    case Options::Mode::Headless:
      return velmora::RunHeadless(options);
    case Options::Mode::Simulate:
      return velmora::RunSimulation(options);
    case Options::Mode::Screenshot:
      return velmora::RunScreenshot(options);
    case Options::Mode::Play:
      return velmora::RunWindowed(options);
  }
  // Reached only by a mode value outside the cases above, since each of them returns.
  return 0;
}
