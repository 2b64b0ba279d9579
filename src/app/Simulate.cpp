/*
 * Runs the simulation the command line asks for and delivers its report: as text on stdout, and as
 * JSON and SVG files when they are named. Progress goes to stderr, so it stays out of redirected
 * output.
 */
#include "app/Simulate.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/CommandLine.h"
#include "app/Simulation.h"

namespace velmora {

namespace {

// If the file cannot be opened the stream is already failed, the write does nothing and the result
// is false.
bool WriteFile(const std::string& inPath, const std::string& inText) {
  std::ofstream file(inPath, std::ios::binary);
  file << inText;
  return static_cast<bool>(file);
}

// Redraws one line on a terminal, no more than a few times a second.
class ProgressBar {
 public:
  explicit ProgressBar(double inMinutes) : mMinutes(inMinutes), mStart(std::chrono::steady_clock::now()) {}

  void Show(double inDone) {
    const auto now = std::chrono::steady_clock::now();
    // The finishing call is drawn even within the 250 ms, so the bar does not stop short of its
    // end.
    if (inDone < mMinutes && now - mLastDrawn < std::chrono::milliseconds(250)) return;
    mLastDrawn = now;
    const double seconds = std::chrono::duration<double>(now - mStart).count();
    // The count is cut down to whole marks: 45 of 60 minutes gives 22.5, so 22 of the 30 are
    // printed and the field is padded with blanks.
    const int filled = mMinutes > 0.0 ? static_cast<int>(30.0 * inDone / mMinutes) : 30;
    std::fprintf(stderr, "\r[%-30.*s] %.1f / %.1f game minutes, %.1f x real time ", filled,
                 "##############################", inDone, mMinutes,
                 seconds > 0.0 ? inDone * 60.0 / seconds : 0.0);
    if (inDone >= mMinutes) std::fputc('\n', stderr);
  }

 private:
  double mMinutes;
  std::chrono::steady_clock::time_point mStart;
  std::chrono::steady_clock::time_point mLastDrawn;
};

}  // namespace

int RunSimulation(const Options& inOptions) {
  ProgressBar bar(inOptions.minutes);
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const SimulationReport report = Simulate(inOptions, [&](double inDone, const Scene&) {
    if (terminal) bar.Show(inDone);
  });
  // Printed before the files are written, so a path that fails does not cost the user the result.
  std::fputs(report.ToText().c_str(), stdout);
  if (!inOptions.reportFile.empty() && !WriteFile(inOptions.reportFile, report.ToJson())) {
    std::fprintf(stderr, "velmora: cannot write the report to %s\n", inOptions.reportFile.c_str());
    return 1;
  }
  if (!inOptions.plotFile.empty() && !WriteFile(inOptions.plotFile, report.ToSvg())) {
    std::fprintf(stderr, "velmora: cannot write the plot to %s\n", inOptions.plotFile.c_str());
    return 1;
  }
  return 0;
}

}  // namespace velmora
