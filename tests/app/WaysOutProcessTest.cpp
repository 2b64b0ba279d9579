#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "app/WindowedGame.h"
#include "bank/CoinHolder.h"
#include "content/Scenes.h"
#include "platform/Engine.h"
#include "platform/sqlite/SqliteStore.h"
#include "support/ProgressFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr float kFrame = kFrameTime;
// A bank the last visit left overdrawn: the game lends 200 and opens with 150, and says so in the store at
// once. That write tells the test that the scene is running and the signals are caught.
constexpr int kOverdrawn = -50;
constexpr int kOpeningCoins = 150;
constexpr int kLent = 200;

using test::Bank;
using test::ProgressFolder;

constexpr Bank kOverdrawnBank{kOverdrawn, 0};

// The program, started as a player's shell would, its output kept in a file.
class Program {
 public:
  Program(const std::vector<std::string>& inArguments, const fs::path& inOutput, bool inWindowed = false,
          const std::vector<std::string_view>& inUnset = {})
      : mOutput(inOutput) {
    std::vector<std::string> line = {VELMORA_BINARY};
    line.insert(line.end(), inArguments.begin(), inArguments.end());
    std::vector<std::string> environment;
    std::string sanitizerOptions;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable = *entry;
      const bool unset = std::any_of(inUnset.begin(), inUnset.end(), [&](std::string_view inName) {
        return variable.starts_with(inName) && variable.substr(inName.size()).starts_with("=");
      });
      if (variable.starts_with("ASAN_OPTIONS="))
        sanitizerOptions = variable.substr(13);
      else if (!unset)
        environment.emplace_back(variable);
    }
    // In a sanitizer build the libraries below the window keep a few allocations to the end; the windowed
    // tests judge leaks with those let pass. Here only the save on the way out counts.
    if (inWindowed) sanitizerOptions += sanitizerOptions.empty() ? "detect_leaks=0" : ":detect_leaks=0";
    if (!sanitizerOptions.empty()) environment.push_back("ASAN_OPTIONS=" + sanitizerOptions);
    std::vector<char*> argv;
    for (std::string& argument : line)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    mPid = fork();
    if (mPid == 0) {
      const int out = open(inOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Program() {
    if (mPid > 0 && !mStatus) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }

  bool Started() const { return mPid > 0; }
  bool Running() {
    Poll();
    return !mStatus;
  }
  void Signal(int inSignal) { kill(mPid, inSignal); }
  /// The exit status once the program has ended within the time; nothing if it has not.
  std::optional<int> Wait(std::chrono::milliseconds inTimeout) {
    const auto until = std::chrono::steady_clock::now() + inTimeout;
    while (Running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(5ms);
    return mStatus;
  }
  std::string Output() const {
    std::ifstream in(mOutput);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void Poll() {
    if (mStatus) return;
    int status = 0;
    if (waitpid(mPid, &status, WNOHANG) == mPid) mStatus = status;
  }

  fs::path mOutput;
  pid_t mPid = -1;
  std::optional<int> mStatus;
};

bool WaitUntil(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout) {
  const auto until = std::chrono::steady_clock::now() + inTimeout;
  while (!inDone()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Touches of the playfield once the scene has faded in (the fade's panel takes touches while it shows), one a
// frame.
std::vector<ScriptedClick> Touches() {
  std::vector<ScriptedClick> clicks;
  for (long frame = 60; frame < 72; ++frame)
    clicks.push_back({270, 560, frame});
  return clicks;
}

std::vector<std::string> ClickArguments(const std::vector<ScriptedClick>& inClicks) {
  std::vector<std::string> arguments;
  for (const ScriptedClick& click : inClicks) {
    arguments.push_back("--click");
    arguments.push_back(std::to_string(click.x) + "," + std::to_string(click.y) + "@" +
                        std::to_string(click.frame));
  }
  return arguments;
}

long FramesIn(const std::string& inOutput, const std::regex& inPattern) {
  std::smatch match;
  return std::regex_search(inOutput, match, inPattern) ? std::stol(match[1]) : -1;
}

// The same play in this process, frame for frame as the headless runner does it, on a store of its own: the
// bank the program held in memory when the signal came.
Bank ReplayHeadless(const std::vector<ScriptedClick>& inClicks, long inFrames) {
  ProgressFolder folder("process-replay", kOverdrawnBank);
  folder.KeepBareField();
  Options options;
  options.mode = Options::Mode::Headless;
  options.scene = "GameScene";
  options.dataDir = folder.dir.string();
  HeadlessServices services(options);
  services.log.SetSink([](std::string_view) {});
  Engine engine(services.Get());
  RegisterGameScenes(engine);
  engine.LoadScene(options.scene);
  for (long frame = 0; frame < inFrames; ++frame) {
    for (const ScriptedClick& click : inClicks) {
      if (click.frame == frame) {
        engine.GetInput().Tap({static_cast<float>(click.x), static_cast<float>(click.y)},
                              static_cast<int>(engine.GetInput().touches.size()));
      }
    }
    engine.StepFrame(kFrame);
  }
  const CoinHolder* bank = engine.GetScene()->FindComponent<CoinHolder>();
  return {bank->GetCoinAmount(), bank->GetNumberDebtCoin()};
}

// The same play in a window of this process, frame for frame as a screenshot run does it.
std::optional<Bank> ReplayWindowed(const std::vector<ScriptedClick>& inClicks, long inFrames) {
  ProgressFolder folder("process-replay-window", kOverdrawnBank);
  folder.KeepBareField();
  WindowedGameDef def;
  def.scene = "GameScene";
  def.hidden = true;
  def.vsync = false;
  def.sound = false;
  def.seed = 1;
  def.dataDir = folder.dir.string();
  def.logSink = [](std::string_view) {};
  std::string error;
  std::unique_ptr<WindowedGame> game = WindowedGame::Open(def, error);
  if (!game) return std::nullopt;
  for (long frame = 0; frame < inFrames; ++frame) {
    for (const ScriptedClick& click : inClicks) {
      if (click.frame == frame) game->Tap({static_cast<float>(click.x), static_cast<float>(click.y)});
    }
    if (!game->HandleEvents() || !game->Frame(kFrame, false)) return std::nullopt;
  }
  const CoinHolder* bank = game->GetEngine().GetScene()->FindComponent<CoinHolder>();
  return Bank{bank->GetCoinAmount(), bank->GetNumberDebtCoin()};
}

// What a run of the program that was signalled mid-play left behind.
struct SignalledRun {
  bool skipped = false;        ///< no display could be opened
  long frames = -1;            ///< frames played before the signal was seen, from the program's last line
  std::optional<Bank> stored;  ///< the bank the next run finds
  std::string output;
};

// Starts the program on a folder of its own with touches early in the play, waits until its bank is open and
// then for the given time, signals it and waits for its end. The touches must come before the signal: on a
// slow machine (a sanitizer build, a busy one) the wait is tried again, longer each time.
SignalledRun RunAndSignal(const std::string& inName, const std::vector<std::string>& inArguments,
                          bool inWindowed, const std::regex& inFramesLine, int inSignal,
                          std::chrono::milliseconds inWait) {
  SignalledRun run;
  for (std::chrono::milliseconds wait = inWait; wait <= 64 * inWait; wait *= 4) {
    ProgressFolder folder("process-" + inName, kOverdrawnBank);
    folder.KeepBareField();
    std::vector<std::string> arguments = inArguments;
    for (std::string& argument : arguments) {
      if (const size_t at = argument.find("{dir}"); at != std::string::npos)
        argument.replace(at, 5, folder.dir.string());
    }
    const std::vector<std::string> touches = ClickArguments(Touches());
    arguments.insert(arguments.end(), touches.begin(), touches.end());
    Program program(arguments, folder.dir / "output.txt", inWindowed);
    if (!program.Started()) {
      ADD_FAILURE() << "cannot start " << VELMORA_BINARY;
      return run;
    }
    // The opening bank may already have given way to a save of the touches' bank (every few seconds of play)
    // by the time the test looks: any bank but the earlier visit's says the scene is running.
    const bool opened = WaitUntil(
        [&] {
          const std::optional<Bank> stored = folder.Committed();
          return (stored && *stored != kOverdrawnBank) || !program.Running();
        },
        60s);
    run.output = program.Output();
    if (inWindowed && !program.Running() &&
        run.output.find("no display could be opened") != std::string::npos) {
      run.skipped = true;
      return run;
    }
    if (!opened || !program.Running()) {
      ADD_FAILURE() << "the game scene never opened its bank\n" << run.output;
      return run;
    }
    // The bank is also saved every few seconds of play while it changes, so what the store holds before the
    // signal may already be the touches' bank; what counts is that after it the store holds the bank at the
    // signal.
    std::this_thread::sleep_for(wait);
    program.Signal(inSignal);
    const std::optional<int> status = program.Wait(60s);
    run.output = program.Output();
    if (!status) {
      ADD_FAILURE() << "the program did not end on the signal";
      return run;
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n"
                                                                 << run.output;
    run.frames = FramesIn(run.output, inFramesLine);
    run.stored = folder.Committed();
    if (run.frames > Touches().back().frame) return run;
  }
  ADD_FAILURE() << "the program never got to the touches before the signal\n" << run.output;
  return run;
}

struct SignalCase {
  const char* name;
  const char* reason;
  int signal;
};

void PrintTo(const SignalCase& inCase, std::ostream* outStream) {
  *outStream << inCase.name;
}

class HeadlessSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HeadlessSignalTest, TheProgramSavesTheBankItHeldWhenSignalled) {
  const SignalCase& c = GetParam();
  SCOPED_TRACE(c.reason);
  const SignalledRun run =
      RunAndSignal(std::string("headless-") + c.name,
                   {"--headless", "--scene", "GameScene", "--frames", "100000000", "--data-dir", "{dir}"},
                   false, std::regex("left on a signal after (\\d+) frames"), c.signal, 250ms);
  ASSERT_GT(run.frames, Touches().back().frame);
  const Bank held = ReplayHeadless(Touches(), run.frames);
  ASSERT_NE(held, (Bank{kOpeningCoins, kLent})) << "the play left nothing new to save";
  EXPECT_EQ(run.stored, held) << "after " << run.frames << " frames";
}

const SignalCase kSignals[] = {
    {"Sigterm", "SIGTERM, as a session or a service manager ends the program", SIGTERM},
    {"CtrlC", "Ctrl+C in the terminal", SIGINT},
};

INSTANTIATE_TEST_SUITE_P(EachSignal, HeadlessSignalTest, ::testing::ValuesIn(kSignals),
                         [](const ::testing::TestParamInfo<SignalCase>& inInfo) {
                           return inInfo.param.name;
                         });

struct RefusalCase {
  const char* reason;
  std::vector<std::string> arguments;  ///< "{dir}" stands for the run's own folder
  int status;
  const char* lineSays;
  bool needsDisplay = false;
  std::vector<std::string_view> unset;  ///< environment variables the run goes without
};

// What a player who mistypes or runs the game where it cannot play meets: one line, the status the README
// promises, and no wait.
TEST(ProgramTest, EachRefusalIsOneLineAndItsStatus) {
  const bool display = std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0';
  const RefusalCase cases[] = {
      {"an unknown scene, headless",
       {"--headless", "--scene", "NoSuchScene", "--frames", "1"},
       2,
       "unknown scene"},
      {"an unknown scene, in a screenshot run",
       {"--screenshot", "{dir}/x.png", "--scene", "NoSuchScene"},
       2,
       "unknown scene"},
      {"an unknown scene, in a window", {"--scene", "NoSuchScene"}, 2, "unknown scene"},
      {"minutes that are not a number", {"simulate", "--minutes", "nan"}, 2, "--minutes"},
      {"a screenshot of no frames", {"--screenshot", "{dir}/x.png", "--frames", "0"}, 2, "at least 1"},
      {"a screenshot to a full disk",
       {"--screenshot", "/dev/full", "--frames", "2"},
       1,
       "cannot write the screenshot to '/dev/full'",
       true},
      {"no display to play on",
       {"--data-dir", "{dir}"},
       1,
       "no display could be opened",
       false,
       {"DISPLAY", "WAYLAND_DISPLAY"}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.needsDisplay && !display) continue;
    const fs::path dir = fs::temp_directory_path() / ("velmora-refusal-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
      if (const size_t at = argument.find("{dir}"); at != std::string::npos)
        argument.replace(at, 5, dir.string());
    }
    Program program(arguments, dir / "output.txt", true, c.unset);
    const std::optional<int> status = program.Wait(30s);
    const std::string output = program.Output();
    ASSERT_TRUE(status.has_value()) << "the program is still running\n" << output;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.status) << "status " << *status << "\n"
                                                                        << output;
    EXPECT_NE(output.find(c.lineSays), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    fs::remove_all(dir);
  }
}

// A second copy on the same data folder would play on a bank the first then writes over: it is turned away.
TEST(ProgramTest, ASecondCopyOnTheSameFolderIsTurnedAway) {
  ProgressFolder folder("process-second-copy", kOverdrawnBank);
  // No pile for the pusher to shove a coin into the pocket with while the first copy plays: the bank it
  // saves at the end is then the one it opened with.
  folder.KeepBareField();
  const std::vector<std::string> arguments = {"--headless", "--scene",    "GameScene",        "--frames",
                                              "100000000",  "--data-dir", folder.dir.string()};
  Program first(arguments, folder.dir / "first.txt");
  ASSERT_TRUE(WaitUntil(
      [&] {
        return folder.Committed() == Bank{kOpeningCoins, kLent} || !first.Running();
      },
      60s))
      << first.Output();
  ASSERT_TRUE(first.Running()) << first.Output();
  Program second(arguments, folder.dir / "second.txt");
  const std::optional<int> status = second.Wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
  const std::string output = second.Output();
  EXPECT_NE(output.find("Another copy of the game is already playing"), std::string::npos) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_TRUE(first.Running()) << "the first copy plays on";
  first.Signal(SIGTERM);
  EXPECT_TRUE(first.Wait(60s).has_value());
  EXPECT_EQ(folder.Committed(), (Bank{kOpeningCoins, kLent}));
}

// The windowed game under the display the tests run on (Xvfb): SIGTERM reaches it as SDL's quit event, the
// same event a closed window gives.
TEST(WindowedProcessTest, SigtermToTheWindowedGameSavesTheBankItHeld) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    GTEST_SKIP() << "no display (run under Xvfb: xvfb-run -a ctest ...)";
  const SignalledRun run = RunAndSignal("windowed",
                                        {"--screenshot", "{dir}/last.png", "--scene", "GameScene", "--frames",
                                         "100000000", "--data-dir", "{dir}"},
                                        true, std::regex("scene GameScene after (\\d+) frames"), SIGTERM, 2s);
  if (run.skipped) GTEST_SKIP() << run.output;
  ASSERT_GT(run.frames, Touches().back().frame);
  const std::optional<Bank> held = ReplayWindowed(Touches(), run.frames);
  ASSERT_TRUE(held.has_value()) << "the replay could not open its window";
  ASSERT_NE(*held, (Bank{kOpeningCoins, kLent})) << "the play left nothing new to save";
  EXPECT_EQ(run.stored, *held) << "after " << run.frames << " frames";
}

}  // namespace
}  // namespace velmora
