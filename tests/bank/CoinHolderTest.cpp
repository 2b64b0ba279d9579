/*
 * Checks the bank's arithmetic together with what it writes to the store, in which order, and what
 * is durable afterwards. A test seeds the SQLite store, opens a scene so that the bank loads those
 * values, runs operations and compares the counts, the recorded events and the committed values.
 * Winning and spending coins change memory alone, while borrowing, repaying, saving and leaving
 * write and flush. The count tables also pin the limits, where sums stop at the ends of the int
 * range. Frames are stepped where a text or the delayed refill offer is under test.
 */
#include "bank/CoinHolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "bank/StoreRecorder.h"
#include "bank/StoredKeys.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

using Events = std::vector<std::string>;

/// A game scene's bank on the real store: the controller with the bank, its two texts and the refill offer.
class CoinHolderTest : public ::testing::Test {
 protected:
  // Loads a new scene over the same store, so values seeded before the call become the bank's
  // starting values. The texts and the panel are attached after AddComponent, yet the texts are
  // already filled when Load returns, so the bank does its opening work after they are wired. A
  // second call replaces the pointers with those of the new scene.
  CoinHolder& Open() {
    test.Load("GameScene", [this](Scene& scene) {
      Object& controller = scene.CreateObject("GameController");
      coinText = &scene.CreateObject("CoinText");
      coinText->SetUi(UiElement{.kind = UiKind::Text});
      debtText = &scene.CreateObject("DebtText");
      debtText->SetUi(UiElement{.kind = UiKind::Text});
      panel = &scene.CreateObject("giveMeCoinPanel");
      bank = &controller.AddComponent<CoinHolder>();
      bank->coinAmountText = coinText;
      bank->debtCoinText = debtText;
      bank->giveMeCoinPanel = panel;
    });
    return *bank;
  }
  /// Forgets what opening the bank wrote, so a test sees only what an operation writes.
  CoinHolder& OpenQuietly() {
    Open();
    progress.recorder->events.clear();
    return *bank;
  }
  Events& Written() { return progress.recorder->events; }
  std::string Text(Object* inText) const { return inText->GetUi()->text; }

  // Declared before the engine because members are built in order and the engine takes the
  // recorder's pointer. Destruction runs in reverse, so the engine goes before the store it uses.
  test::SqliteProgress progress;
  test::TestEngine test{progress.recorder.get()};
  CoinHolder* bank = nullptr;
  Object* coinText = nullptr;
  Object* debtText = nullptr;
  Object* panel = nullptr;
};

TEST_F(CoinHolderTest, OpeningLendsWholeBlocksAndWritesBothKeys) {
  struct Case {
    std::optional<int> storedCoin, storedDebt;
    int coin, debt;
    const char* reason;
  };
  // Opening with no coins left borrows the fewest blocks of 200 that make the count positive. From
  // -250, one block gives -50 and two give 150, with 400 added to the debt. From -200, one block
  // gives 0, which is still empty, hence the second. From INT_MIN, 10737419 blocks are 2147483800
  // coins, which leaves 152 but exceeds INT_MAX as a debt.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 200, 0, "first run: the starting bank, both keys written at once"},
      {5, 100, 5, 100, "a bank that holds coins lends nothing but is still written"},
      {0, 0, 200, 200, "an empty bank borrows one block"},
      {-199, 0, 1, 200, "one block leaves a single coin"},
      {-200, 0, 200, 400, "exactly one block short takes two"},
      {-250, 0, 150, 400, "two blocks cover 250 missing coins"},
      {INT_MIN, 0, 152, INT_MAX,
       "the lowest count: 10737419 blocks, the debt saturates instead of overflowing"},
      {0, INT_MAX - 100, 200, INT_MAX, "a debt near the top saturates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new store per case keeps a missing key really missing; values left by an earlier case
    // would hide the first-run path.
    test::SqliteProgress store;
    if (c.storedCoin) store.Seed(key::kCoinHolder, *c.storedCoin);
    if (c.storedDebt) store.Seed(key::kDebtCoin, *c.storedDebt);
    test::TestEngine engine(store.recorder.get());
    CoinHolder* opened = nullptr;
    engine.Load("GameScene", [&](Scene& scene) {
      // No texts or panel are attached here, so the bank also has to open with those pointers
      // null.
      opened = &scene.CreateObject("GameController").AddComponent<CoinHolder>();
    });
    EXPECT_EQ(opened->GetCoinAmount(), c.coin);
    EXPECT_EQ(opened->GetNumberDebtCoin(), c.debt);
    // Debt goes first, then coins, then a single flush that makes both durable. The order is
    // compared exactly, so swapping the two writes fails the test.
    EXPECT_EQ(store.recorder->events, (Events{"set DebtCoin " + std::to_string(c.debt),
                                              "set CoinHolder " + std::to_string(c.coin), "flush"}));
    EXPECT_EQ(store.Committed(key::kCoinHolder), c.coin);
    EXPECT_EQ(store.Committed(key::kDebtCoin), c.debt);
  }
}

TEST_F(CoinHolderTest, TextsShowCoinsAndDebtWithASignOnceFramesRun) {
  struct Case {
    int storedDebt;
    const char* atCreation;
    const char* afterFrame;
    const char* reason;
  };
  const Case cases[] = {
      {0, "0", "", "no debt: the plain number at creation, then nothing"},
      {200, "200", "-200", "a debt reads as a plain number until the first frame, then with a minus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    progress.Seed(key::kCoinHolder, 340);
    progress.Seed(key::kDebtCoin, c.storedDebt);
    Open();
    EXPECT_EQ(Text(coinText), "340");
    EXPECT_EQ(Text(debtText), c.atCreation);
    // Changes the count without touching the text; the frame that follows turns 340 into 343 and
    // also switches the debt text to its signed form.
    bank->AddCoin(3);
    test.Step();
    EXPECT_EQ(Text(coinText), "343");
    EXPECT_EQ(Text(debtText), c.afterFrame);
  }
}

TEST_F(CoinHolderTest, EachOperationWritesAndFlushesExactlyItsKeys) {
  struct Case {
    const char* operation;
    int stored, coin, debt;
    Events written;
    const char* reason;
  };
  // Every case first gains 10 coins and spends one, so 141 becomes 150 and 491 becomes 500.
  // Borrowing then gives 150 + 200 = 350 coins and 200 + 200 = 400 debt; repaying gives 500 - 200
  // = 300. Borrowing writes the debt first and repaying writes the coins first, while
  // SaveCoinHolder leaves the debt key alone.
  const Case cases[] = {
      {"GetCoin",
       141,
       350,
       400,
       {"set DebtCoin 400", "set CoinHolder 350", "flush"},
       "150 coins borrow a block"},
      {"RepaymentCoin",
       491,
       300,
       0,
       {"set CoinHolder 300", "set DebtCoin 0", "flush"},
       "the whole debt is paid"},
      {"SaveCoinHolder", 141, 150, 200, {"set CoinHolder 150", "flush"}, "only the coins"},
      {"EndGame",
       141,
       150,
       200,
       {"set DebtCoin 200", "set CoinHolder 150", "flush"},
       "leaving through the fade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    progress.Seed(key::kCoinHolder, c.stored);
    progress.Seed(key::kDebtCoin, 200);
    OpenQuietly();
    bank->AddCoin(10);
    bank->ConsumeCoin();
    EXPECT_EQ(Written(), Events{}) << "winning and spending stay in memory";
    // The operation is looked up by its name, so renaming one of these methods has to keep the
    // registered name or the assertion stops the test.
    ASSERT_TRUE(bank->CallOperation(c.operation));
    EXPECT_EQ(bank->GetCoinAmount(), c.coin);
    EXPECT_EQ(bank->GetNumberDebtCoin(), c.debt);
    EXPECT_EQ(Written(), c.written);
    EXPECT_EQ(progress.Committed(key::kCoinHolder), c.coin);
    EXPECT_EQ(progress.Committed(key::kDebtCoin), c.debt);
  }
}

TEST_F(CoinHolderTest, GetCoinLendsOnlyBelow200AndAlwaysHidesTheOffer) {
  struct Case {
    int stored, storedDebt, coin, debt;
    bool writes;
    const char* reason;
  };
  // The limit is strict: 199 coins still borrow and end at 399, while 200 borrow nothing. With a
  // debt of INT_MAX - 50, adding 200 would pass the top by 150, so the debt stops at INT_MAX
  // although the full 200 coins are paid out.
  const Case cases[] = {
      {150, 0, 350, 200, true, "150 coins: a block is lent"},
      {199, 0, 399, 200, true, "one below the block"},
      {200, 0, 200, 0, false, "a full block: nothing lent, nothing written"},
      {150, INT_MAX - 50, 350, INT_MAX, true, "a debt near the top saturates instead of overflowing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    progress.Seed(key::kCoinHolder, c.stored);
    progress.Seed(key::kDebtCoin, c.storedDebt);
    OpenQuietly();
    // Shown by hand so that hiding it can be observed, including in the case that lends nothing.
    panel->SetActive(true);
    bank->GetCoin();
    EXPECT_EQ(bank->GetCoinAmount(), c.coin);
    EXPECT_EQ(bank->GetNumberDebtCoin(), c.debt);
    EXPECT_EQ(!Written().empty(), c.writes);
    EXPECT_EQ(progress.Committed(key::kDebtCoin), c.debt);
    EXPECT_FALSE(panel->IsActiveSelf());
  }
}

TEST_F(CoinHolderTest, RepaymentPaysTheWholeDebt) {
  struct Case {
    int storedCoin, storedDebt, coin;
    const char* reason;
  };
  // Coins become coins minus debt, and the debt becomes zero. With a debt of -5 the subtraction
  // would add 5 to INT_MAX, so the result has to be clamped.
  const Case cases[] = {
      {500, 200, 300, "the ordinary repayment"},
      {202, 200, 2, "the smallest repayment the panel offers"},
      {INT_MAX, -5, INT_MAX,
       "a damaged negative debt against the top count saturates instead of overflowing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    progress.Seed(key::kCoinHolder, c.storedCoin);
    progress.Seed(key::kDebtCoin, c.storedDebt);
    OpenQuietly();
    bank->RepaymentCoin();
    EXPECT_EQ(bank->GetCoinAmount(), c.coin);
    EXPECT_EQ(bank->GetNumberDebtCoin(), 0);
    EXPECT_EQ(progress.Committed(key::kCoinHolder), c.coin);
    EXPECT_EQ(progress.Committed(key::kDebtCoin), 0);
  }
}

TEST_F(CoinHolderTest, CountsSaturateAtTheLimits) {
  struct Case {
    int storedCoin, storedDebt;
    std::vector<int> credits, debts;
    int consumed;
    int coin, debt;
    const char* reason;
  };
  // The withdrawal case needs two steps to cross the bottom. Its coins go from 1 to INT_MIN + 1,
  // and the further -2 would land one below INT_MIN. Its debt goes from 0 to exactly INT_MIN
  // before the -2 is clamped. Spending behaves differently from a negative credit: five calls on 2
  // coins stop at 0.
  const Case cases[] = {
      {.storedCoin = INT_MAX - 10,
       .storedDebt = 0,
       .credits = {100},
       .debts = {},
       .consumed = 0,
       .coin = INT_MAX,
       .debt = 0,
       .reason = "a credit past the top stops there"},
      {.storedCoin = 5,
       .storedDebt = INT_MAX - 1,
       .credits = {},
       .debts = {200},
       .consumed = 0,
       .coin = 5,
       .debt = INT_MAX,
       .reason = "debt past the top stops there"},
      {.storedCoin = 1,
       .storedDebt = 0,
       .credits = {INT_MIN, -2},
       .debts = {INT_MIN, -2},
       .consumed = 0,
       .coin = INT_MIN,
       .debt = INT_MIN,
       .reason = "withdrawals past the bottom stop there"},
      {.storedCoin = 2,
       .storedDebt = 0,
       .credits = {},
       .debts = {},
       .consumed = 5,
       .coin = 0,
       .debt = 0,
       .reason = "an empty bank spends nothing more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    progress.Seed(key::kCoinHolder, c.storedCoin);
    progress.Seed(key::kDebtCoin, c.storedDebt);
    OpenQuietly();
    for (int amount : c.credits)
      bank->AddCoin(amount);
    for (int amount : c.debts)
      bank->AddDebtCoin(amount);
    for (int i = 0; i < c.consumed; ++i)
      bank->ConsumeCoin();
    EXPECT_EQ(bank->GetCoinAmount(), c.coin);
    EXPECT_EQ(bank->GetNumberDebtCoin(), c.debt);
  }
}

TEST_F(CoinHolderTest, AnEmptyBankOffersARefillASecondLaterWithOneRunPending) {
  progress.Seed(key::kCoinHolder, 1);
  OpenQuietly();
  EXPECT_FALSE(panel->IsActiveSelf()) << "hidden at creation";
  bank->ConsumeCoin();
  // Checks both sides of the second at 60 frames per second: nothing after 59 frames, the offer
  // after 61.
  test.Step(59);
  EXPECT_FALSE(panel->IsActiveSelf()) << "not before a second has passed";
  test.Step(2);
  ASSERT_TRUE(panel->IsActiveSelf());
  // Were a run scheduled every frame, one would fall due on every frame from now on and show it again.
  panel->SetActive(false);
  test.Step(30);
  EXPECT_FALSE(panel->IsActiveSelf()) << "the next offer waits its own second";
  test.Step(31);
  EXPECT_TRUE(panel->IsActiveSelf()) << "the empty bank keeps offering, about once a second";
  // Goes through the engine's action queue by operation name, so the refill takes effect as the
  // following frames run.
  test.engine->QueueAction(Bind(*bank, "GetCoin"));
  // Two seconds is long enough for a run that was already pending at the refill to fall due, so
  // such a run must not show the panel either.
  test.Step(120);
  EXPECT_FALSE(panel->IsActiveSelf()) << "a refilled bank is offered nothing";
  EXPECT_EQ(bank->GetCoinAmount(), 200);
}

TEST_F(CoinHolderTest, LeavingTheAppSavesLikeTheFade) {
  progress.Seed(key::kCoinHolder, 100);
  progress.Seed(key::kDebtCoin, 200);
  OpenQuietly();
  bank->AddCoin(57);
  // Ten frames show that running the game does not save by itself; the 57 coins reach the store
  // when the app is left, as 100 + 57 = 157.
  test.Step(10);
  EXPECT_EQ(progress.Committed(key::kCoinHolder), 100) << "won coins stay in memory";
  test.engine->NotifyAppLeave();
  EXPECT_EQ(Written(), (Events{"set DebtCoin 200", "set CoinHolder 157", "flush"}));
  EXPECT_EQ(progress.Committed(key::kCoinHolder), 157);
  EXPECT_EQ(progress.Committed(key::kDebtCoin), 200);
}

TEST_F(CoinHolderTest, DataDeleteOpensAFreshBank) {
  progress.Seed(key::kCoinHolder, 50);
  progress.Seed(key::kDebtCoin, 400);
  OpenQuietly();
  bank->DataDelete();
  EXPECT_EQ(bank->GetCoinAmount(), 200);
  EXPECT_EQ(bank->GetNumberDebtCoin(), 0);
  // The deletes are followed by the writes of a first opening, with one flush at the end. The keys
  // are therefore present again afterwards, holding 200 coins and no debt, rather than absent.
  EXPECT_EQ(Written(), (Events{"delete CoinHolder", "delete DebtCoin", "set DebtCoin 0", "set CoinHolder 200",
                               "flush"}));
  EXPECT_EQ(test.logLines, std::vector<std::string>{"データを消したよ"});
  EXPECT_EQ(progress.Committed(key::kCoinHolder), 200);
}

}  // namespace
}  // namespace velmora
