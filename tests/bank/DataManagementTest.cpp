/*
 * Checks the lifetime records in the store: how games and bonuses are added to them, how the
 * records scene shows them and how they are deleted. The same component serves two scenes, without
 * texts in the game and with six texts in the records scene. Values are seeded before a scene
 * opens, and the recorder's events are then compared with what is really committed. That
 * comparison separates a change visible through the open store from one that a flush has made
 * durable.
 */
#include "bank/DataManagement.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "bank/StoreRecorder.h"
#include "bank/StoredKeys.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

using Events = std::vector<std::string>;

// The store belongs to the fixture rather than to a scene, so a test can open scenes one after
// another and see what earlier ones left. Both open methods clear the recorded events, leaving
// those of the operation under test.
class DataManagementTest : public ::testing::Test {
 protected:
  /// The game scene's records component: no texts.
  DataManagement& OpenInGame() {
    test.Load("GameScene", [this](Scene& scene) {
      records = &scene.CreateObject("GameController").AddComponent<DataManagement>();
    });
    progress.recorder->events.clear();
    return *records;
  }
  /// The records scene: the component with its six texts.
  DataManagement& OpenRecordsScene() {
    test.Load("DataScene", [this](Scene& scene) {
      records = &scene.CreateObject("DataManagement").AddComponent<DataManagement>();
      // This order is also the order of the strings Shown returns: coins, debt, games, bar, seven,
      // second seven. Reordering it breaks the expected lists below.
      Object** fields[] = {&records->coinText,     &records->debtCoinText,   &records->totalGameText,
                           &records->barTotalText, &records->sevenTotalText, &records->seven1TotalText};
      texts.clear();
      for (Object** field : fields) {
        *field = &scene.CreateObject("Text");
        (*field)->SetUi(UiElement{.kind = UiKind::Text, .text = "-"});
        texts.push_back(*field);
      }
    });
    progress.recorder->events.clear();
    return *records;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (Object* text : texts)
      shown.push_back(text->GetUi()->text);
    return shown;
  }

  test::SqliteProgress progress;
  test::TestEngine test{progress.recorder.get()};
  DataManagement* records = nullptr;
  std::vector<Object*> texts;
};

TEST_F(DataManagementTest, TheStoredGameTotalGrowsInStepsOf20) {
  struct Case {
    int stored, games;
    Events written;
    long committed;
    const char* reason;
  };
  // The total is written at each completed block of 20. With 45 games, the 20th writes 120 and the
  // 40th writes 140, and the last 5 stay unwritten. Near the top, INT_MAX - 5 + 20 is clamped.
  const Case cases[] = {
      {100, 19, {}, 100, "a visit of 19 games writes nothing"},
      {100, 20, {"set TotalGame 120", "flush"}, 120, "the 20th game writes and flushes"},
      {100, 45, {"set TotalGame 120", "flush", "set TotalGame 140", "flush"}, 140, "45 games add 40"},
      {INT_MAX - 5,
       20,
       {"set TotalGame " + std::to_string(INT_MAX), "flush"},
       INT_MAX,
       "saturates at the top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    progress.Seed(key::kTotalGame, c.stored);
    // A new component starts counting its games from zero. Were the 19 games of the first case
    // carried over, the first game of the next would already write.
    OpenInGame();
    for (int i = 0; i < c.games; ++i)
      records->AddTotalGame();
    EXPECT_EQ(progress.recorder->events, c.written);
    EXPECT_EQ(progress.Committed(key::kTotalGame), c.committed);
  }
}

TEST_F(DataManagementTest, BonusesAreWrittenAtOnce) {
  struct Case {
    int type;
    Events written;
    const char* reason;
  };
  // The stored totals start at 7, 3 and INT_MAX, so a bonus that reached the wrong key would show
  // up in the values. An unknown kind changes no total but still flushes.
  const Case cases[] = {
      {0, {"flush"}, "no such kind: only a flush"},
      {1, {"set BarTotal 8", "flush"}, "bar"},
      {2, {"set SevenTotal 4", "flush"}, "seven"},
      {3, {"set Seven1Total " + std::to_string(INT_MAX), "flush"}, "second seven, saturating at the top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    progress.Seed(key::kBarTotal, 7);
    progress.Seed(key::kSevenTotal, 3);
    progress.Seed(key::kSeven1Total, INT_MAX);
    OpenInGame();
    records->AddBonusGame(c.type);
    EXPECT_EQ(progress.recorder->events, c.written);
    EXPECT_EQ(progress.Committed(key::kBarTotal), c.type == 1 ? 8 : 7);
    EXPECT_EQ(progress.Committed(key::kSevenTotal), c.type == 2 ? 4 : 3);
  }
}

TEST_F(DataManagementTest, TheRecordsSceneShowsTheStoredValues) {
  OpenRecordsScene();
  // The texts were created as "-", so the zeros prove that a missing key is shown as 0 rather than
  // skipped.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0"})) << "no keys stored";
  progress.Seed(key::kCoinHolder, 1234);
  progress.Seed(key::kDebtCoin, 400);
  progress.Seed(key::kTotalGame, 560);
  progress.Seed(key::kBarTotal, 3);
  progress.Seed(key::kSevenTotal, 2);
  progress.Seed(key::kSeven1Total, 1);
  OpenRecordsScene();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1234", "400", "560", "3", "2", "1"}))
      << "the debt without a sign";
  EXPECT_EQ(progress.recorder->events, Events{}) << "showing writes nothing";
}

TEST_F(DataManagementTest, DeleteDataLeavesTheTextsUntilTheSceneOpensAgain) {
  for (const char* name : {key::kCoinHolder, key::kDebtCoin, key::kTotalGame, key::kBarTotal,
                           key::kSevenTotal, key::kSeven1Total}) {
    progress.Seed(name, 9);
  }
  OpenRecordsScene();
  records->DeleteData();
  EXPECT_EQ(progress.recorder->events, (Events{"delete CoinHolder", "delete DebtCoin", "delete TotalGame",
                                               "delete BarTotal", "delete SevenTotal", "delete Seven1Total"}))
      << "no flush";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"9", "9", "9", "9", "9", "9"}));
  // The read-only connection still sees the old 9, because the deletes have not been flushed.
  // Opening the scene again reads through the store itself, which already treats the keys as gone
  // and gives 0.
  EXPECT_EQ(progress.Committed(key::kTotalGame), 9) << "durable only at the next flush";
  OpenRecordsScene();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0"}));
  // Flushing directly on the inner store commits the pending deletes, after which the key is
  // absent rather than zero.
  progress.sqlite->Flush();
  EXPECT_EQ(progress.Committed(key::kTotalGame), std::nullopt);
}

}  // namespace
}  // namespace velmora
