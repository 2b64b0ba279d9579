#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "app/WindowedGame.h"
#include "bank/CoinHolder.h"
#include "content/DesktopEvents.h"
#include "content/Scenes.h"
#include "platform/CanvasFit.h"
#include "platform/Engine.h"
#include "platform/sdl/Window.h"
#include "platform/sqlite/SqliteStore.h"
#include "support/ProgressFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = kFrameTime;
constexpr int kStoredCoins = 100;  ///< the bank an earlier visit left
constexpr int kStoredDebt = 200;
constexpr Vec2 kField{270.0f, 560.0f};  ///< a canvas point over the playfield that no control covers

using test::Bank;
using test::ProgressFolder;

constexpr Bank kStoredBank{kStoredCoins, kStoredDebt};

Bank ReadBank(const Scene& inScene) {
  const CoinHolder* bank = inScene.FindComponent<CoinHolder>();
  EXPECT_NE(bank, nullptr) << "not in the game scene";
  return bank != nullptr ? Bank{bank->GetCoinAmount(), bank->GetNumberDebtCoin()} : Bank{};
}

/// Each way out must save by itself: the periodic save of a changed bank (tested on its own) would save the
/// same bank a moment later and hide a way out that saves nothing.
void SaveOnlyOnTheWaysOut(Scene& ioScene) {
  ioScene.FindComponent<CoinHolder>()->autoSaveInterval = 0.0f;
}

// The game scene on the program's own headless services with its store in a folder.
class HeadlessGame {
 public:
  explicit HeadlessGame(const fs::path& inDir) : services(OptionsFor(inDir)) {
    services.log.SetSink([this](std::string_view inLine) { logLines.emplace_back(inLine); });
    engine = std::make_unique<Engine>(services.Get());
    RegisterGameScenes(*engine);
    engine->LoadScene("GameScene");
    SaveOnlyOnTheWaysOut(*engine->GetScene());
    Step(60);
  }

  void Step(int inFrames) {
    for (int i = 0; i < inFrames; ++i)
      engine->StepFrame(kFrame);
  }
  Bank Read() const { return ReadBank(*engine->GetScene()); }
  /// Touches the playfield once a frame, then lets the field play on for two seconds.
  void Play(int inTouches) {
    for (int i = 0; i < inTouches; ++i) {
      engine->GetInput().Tap(kField);
      Step(1);
    }
    Step(120);
  }
  /// What the window does when the app is left: every component of the scene may save, then the store is
  /// flushed.
  void LeaveApp() {
    engine->NotifyAppLeave();
    services.store->Flush();
  }
  void PressExit() {
    Press("ExitButton");
    Step(1);
    Press("YesButton");
  }
  /// Leaves through the exit panel and the fade; returns the bank as it stood when the fade saved it.
  Bank FadeOut() {
    PressExit();
    for (int frame = 0; frame < 120; ++frame) {
      // The fade saves in the frame's per-frame steps, before anything else of that frame can move a coin.
      const Bank before = Read();
      Step(1);
      if (engine->GetScene()->GetName() == "TitleScene") return before;
    }
    ADD_FAILURE() << "the fade never reached the title";
    return {};
  }

  std::vector<std::string> logLines;  ///< outlives the services, whose log writes here
  HeadlessServices services;
  std::unique_ptr<Engine> engine;

 private:
  static Options OptionsFor(const fs::path& inDir) {
    Options options;
    options.mode = Options::Mode::Headless;
    options.seed = 7;
    options.dataDir = inDir.string();
    return options;
  }
  void Press(const char* inName) {
    Object* control = engine->GetScene()->Find(inName);
    ASSERT_TRUE(control != nullptr && control->GetUi() != nullptr) << inName;
    engine->QueueAction(control->GetUi()->onClick);
  }
};

struct HeadlessWay {
  const char* reason;
  std::function<Bank(HeadlessGame&)> leave;  ///< leaves that way; returns the bank the store must then hold
};

TEST(WaysOutTest, EveryWayOutOfTheGameLeavesTheBankInTheStore) {
  const HeadlessWay ways[] = {
      {"the window is closed, or the system ends the app: one notice, then the run is over",
       [](HeadlessGame& game) {
         const Bank bank = game.Read();
         game.LeaveApp();
         return bank;
       }},
      {"sent to the background and killed there: the next run finds what was saved on leaving",
       [](HeadlessGame& game) {
         const Bank bank = game.Read();
         game.LeaveApp();
         game.Play(8);
         EXPECT_NE(game.Read(), bank) << "the touches after leaving must change the bank";
         return bank;
       }},
      {"sent to the background twice: the second notice saves what was played in between",
       [](HeadlessGame& game) {
         game.LeaveApp();
         game.Play(8);
         const Bank bank = game.Read();
         game.LeaveApp();
         return bank;
       }},
      {"back from the background, then out through the fade",
       [](HeadlessGame& game) {
         game.LeaveApp();
         game.Play(8);
         return game.FadeOut();
       }},
      {"the window is closed while the fade to the title runs",
       [](HeadlessGame& game) {
         game.PressExit();
         game.Step(10);
         const Bank bank = game.Read();
         game.LeaveApp();
         return bank;
       }},
      {"out through the fade", [](HeadlessGame& game) { return game.FadeOut(); }},
  };
  int row = 0;
  for (const HeadlessWay& way : ways) {
    SCOPED_TRACE(way.reason);
    ProgressFolder folder("waysout-headless-" + std::to_string(row++), kStoredBank);
    HeadlessGame game(folder.dir);
    game.Play(12);
    const Bank played = game.Read();
    ASSERT_NE(played.coins, kStoredCoins) << "the touches must have spent coins";
    ASSERT_EQ(folder.Committed(), (Bank{kStoredCoins, kStoredDebt})) << "played coins wait in memory";
    const Bank expected = way.leave(game);
    EXPECT_EQ(folder.Committed(), expected);
    EXPECT_TRUE(game.logLines.empty()) << game.logLines.front();
  }
}

TEST(WaysOutTest, QuittingFromTheTitleSavesNothingNew) {
  ProgressFolder folder("waysout-title", kStoredBank);
  HeadlessGame game(folder.dir);
  game.Play(12);
  const Bank saved = game.FadeOut();
  game.Step(60);
  const std::map<std::string, std::string> before = test::CommittedProgress(folder.File());
  ASSERT_EQ(folder.Committed(), saved);
  game.LeaveApp();
  game.Step(1);
  EXPECT_EQ(test::CommittedProgress(folder.File()), before);
}

// The game in a hidden window on the display the tests run under; each case leaves it one way, through the
// window's own event loop.
struct Delivered {
  std::string error;  ///< empty when the event was sent
  bool skip = false;  ///< this display cannot carry it at all
};

struct WindowWay {
  const char* name;
  const char* reason;
  std::function<Delivered()> deliver;  ///< sends the event
  bool quits;                          ///< the game ends, rather than going on in the background
};

std::string RaiseCaught(int inSignal) {
  // Without SDL's handler the signal would end this test program instead of reaching the game as a quit.
  struct sigaction current {};
  sigaction(inSignal, nullptr, &current);
  if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) return "SDL catches no such signal";
  raise(inSignal);
  return "";
}

const WindowWay kWindowWays[] = {
    {"WindowClosed", "the window manager's close message, as the close button sends it",
     [] {
       std::string error;
       const test::CloseResult result = test::CloseGameWindow(error);
       return Delivered{result == test::CloseResult::Sent ? "" : error, result == test::CloseResult::NotOnX};
     },
     true},
    {"CtrlC", "Ctrl+C in the terminal: SIGINT, which SDL turns into a quit",
     [] { return Delivered{RaiseCaught(SIGINT)}; }, true},
    {"Sigterm", "SIGTERM, as a desktop session sends when it ends",
     [] { return Delivered{RaiseCaught(SIGTERM)}; }, true},
    {"Background", "the system sends the app to the background; it may be killed there without a word",
     [] {
       test::PostSystemEvent(test::SystemEvent::WillEnterBackground);
       return Delivered{};
     },
     false},
    {"Terminating", "the system ends the app",
     [] {
       test::PostSystemEvent(test::SystemEvent::Terminating);
       return Delivered{};
     },
     true},
};

void PrintTo(const WindowWay& inWay, std::ostream* outStream) {
  *outStream << inWay.name;
}

class WindowedWaysOutTest : public ::testing::TestWithParam<WindowWay> {};

void RunFrames(WindowedGame& ioGame, int inFrames) {
  for (int i = 0; i < inFrames; ++i) {
    ioGame.HandleEvents();
    ioGame.Frame(kFrame, false);
  }
}

void Touch(WindowedGame& ioGame, int inTouches) {
  const Vec2 field =
      FitCanvas(ioGame.GetWindow().GetWidth(), ioGame.GetWindow().GetHeight()).ToPixels(kField);
  for (int i = 0; i < inTouches; ++i) {
    ioGame.Tap(field);
    RunFrames(ioGame, 1);
  }
  RunFrames(ioGame, 120);
}

TEST_P(WindowedWaysOutTest, TheBankIsSavedAsItStoodWhenTheGameWasLeft) {
  const WindowWay& way = GetParam();
  SCOPED_TRACE(way.reason);
  ProgressFolder folder(std::string("waysout-window-") + way.name, kStoredBank);
  WindowedGameDef def;
  def.scene = "GameScene";
  def.hidden = true;
  def.vsync = false;
  def.sound = false;
  def.seed = 7;
  def.dataDir = folder.dir.string();
  std::vector<std::string> logLines;
  def.logSink = [&](std::string_view inLine) { logLines.emplace_back(inLine); };
  std::string error;
  std::unique_ptr<WindowedGame> game = WindowedGame::Open(def, error);
  if (!game && error.starts_with("cannot open a display")) {
    GTEST_SKIP() << "no display (run under Xvfb: xvfb-run -a ctest ...)";
  }
  ASSERT_NE(game, nullptr) << error;
  SaveOnlyOnTheWaysOut(*game->GetEngine().GetScene());
  RunFrames(*game, 60);
  Touch(*game, 12);
  const Scene& scene = *game->GetEngine().GetScene();
  ASSERT_NE(ReadBank(scene).coins, kStoredCoins) << "the touches must have spent coins";
  ASSERT_EQ(folder.Committed(), (Bank{kStoredCoins, kStoredDebt})) << "played coins wait in memory";

  const Delivered delivered = way.deliver();
  if (delivered.skip) GTEST_SKIP() << delivered.error;
  ASSERT_EQ(delivered.error, "");
  // The event arrives through the next polls; until then the game plays on as usual.
  bool open = game->HandleEvents();
  for (int i = 0; open && way.quits && i < 200; ++i) {
    game->Frame(kFrame, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    open = game->HandleEvents();
  }
  EXPECT_EQ(open, !way.quits);
  const Bank atLeaving = ReadBank(scene);
  EXPECT_EQ(folder.Committed(), atLeaving);
  if (!way.quits) {
    Touch(*game, 8);
    EXPECT_NE(ReadBank(scene), atLeaving);
    EXPECT_EQ(folder.Committed(), atLeaving) << "a kill in the background keeps what was saved on leaving";
  }
  EXPECT_TRUE(logLines.empty()) << logLines.front();
}

INSTANTIATE_TEST_SUITE_P(EachWay, WindowedWaysOutTest, ::testing::ValuesIn(kWindowWays),
                         [](const ::testing::TestParamInfo<WindowWay>& inInfo) { return inInfo.param.name; });

}  // namespace
}  // namespace velmora
