/*
 * Checks the prize spawner frame by frame: how many coins and gems it makes, at which chute, and
 * with what push. An order only sets what is pending, and the following steps of the rig make the
 * pieces. Random draws are scripted, and the ranges asked for are recorded, so the tests also pin
 * down which draws are made and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playfield/Payout.h"
#include "playfield/PlayfieldRig.h"

namespace velmora {
namespace {

using test::PlayfieldRig;

constexpr Vec3 kChutes[2] = {{-2.0f, 3.0f, 1.0f}, {2.0f, 3.0f, 1.0f}};

// The prize spawner on the controller with its two chutes and one template of each piece.
class PayoutTest : public ::testing::Test {
 protected:
  PayoutTest()
      : rig([this](Scene& ioScene, Object& ioController) {
          payout = &ioController.AddComponent<Payout>();
          payout->coinTemplate = test::PieceTemplate("Coin");
          payout->greenGemTemplates = {test::PieceTemplate("GreenGem")};
          payout->redGemTemplates = {test::PieceTemplate("RedGem")};
          for (int i = 0; i < 2; ++i) {
            Object& chute = ioScene.CreateObject("PaymentArea" + std::to_string(i + 1));
            chute.SetLocalPosition(kChutes[i]);
            payout->paymentArea.push_back(&chute);
          }
        }) {}

  /// Pieces of each kind made in one frame.
  struct Made {
    int coins = 0;
    int green = 0;
    int red = 0;
  };
  // Counts before and after one step, so pieces from earlier frames do not matter.
  Made Frame() {
    const Made before{rig.Count("Coin"), rig.Count("GreenGem"), rig.Count("RedGem")};
    rig.Step();
    return {rig.Count("Coin") - before.coins, rig.Count("GreenGem") - before.green,
            rig.Count("RedGem") - before.red};
  }

  // Must stay declared before the rig. The rig's constructor runs the set-up that fills this
  // pointer, and a later initializer would set it back to null.
  Payout* payout = nullptr;
  PlayfieldRig rig;
};

TEST_F(PayoutTest, EachCoinUnitDropsOneCoinAtEachChutePerFrame) {
  payout->CoinPayout(4);
  for (int frame = 1; frame <= 4; ++frame)
    EXPECT_EQ(Frame().coins, 2) << "frame " << frame;
  EXPECT_EQ(Frame().coins, 0) << "four units are eight coins";

  int atChute[2] = {0, 0};
  for (const Object* coin : rig.Named("Coin")) {
    // The comparison adds 1 for the chute the coin stands at, so the eight coins must split four
    // and four.
    for (int i = 0; i < 2; ++i)
      atChute[i] += coin->GetWorldPosition() == kChutes[i];
    EXPECT_EQ(coin->GetWorldRotation(), kIdentityRotation);
    const test::PushRecorder::Push* push = rig.physics->Of(*coin);
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->force, Vec3(0.0f, 0.0f, 10.0f)) << "the spawner's forward axis times the default 10";
    EXPECT_EQ(push->torque, Vec3(0.0f, 10.0f, 0.0f));
  }
  EXPECT_EQ(atChute[0], 4);
  EXPECT_EQ(atChute[1], 4);
}

TEST_F(PayoutTest, CoinsAndBothGemsOrderedInOneFrameAllStartInTheNextFrame) {
  payout->CoinPayout(4);
  payout->GreenGemPayout(1);
  payout->RedGemPayout(1);
  // Chute draws count from 1, so 2 means kChutes[1] and 1 means kChutes[0]. Green draws before
  // red.
  rig.run.random.Script({2, 1});  // green from the second chute, red from the first
  const Made first = Frame();
  EXPECT_EQ(first.coins, 2);
  EXPECT_EQ(first.green, 1);
  EXPECT_EQ(first.red, 1);
  // Just two draws: coins use both chutes and need none, and a single template is not drawn for.
  EXPECT_EQ(rig.run.random.GetAsked(), (std::vector<std::string>{"1..2", "1..2"}));
  EXPECT_EQ(rig.Named("GreenGem").front()->GetWorldPosition(), kChutes[1]);
  EXPECT_EQ(rig.Named("RedGem").front()->GetWorldPosition(), kChutes[0]);
  ASSERT_NE(rig.physics->Of(*rig.Named("RedGem").front()), nullptr);
  EXPECT_EQ(rig.physics->Of(*rig.Named("RedGem").front())->torque, Vec3(0.0f, 10.0f, 0.0f));
  for (int frame = 2; frame <= 4; ++frame) {
    const Made later = Frame();
    EXPECT_EQ(later.coins, 2) << "frame " << frame;
    EXPECT_EQ(later.green + later.red, 0) << "frame " << frame;
  }
  rig.run.random.Unscript();
}

TEST_F(PayoutTest, ANewOrderReplacesWhatIsStillPending) {
  payout->CoinPayout(3);
  payout->CoinPayout(1);
  EXPECT_EQ(Frame().coins, 2);
  EXPECT_EQ(Frame().coins, 0);

  payout->CoinPayout(5);
  Frame();
  // Four of the five units are still pending here. The new order sets the count to 1 instead of
  // adding to it.
  payout->CoinPayout(1);
  EXPECT_EQ(Frame().coins, 2);
  EXPECT_EQ(Frame().coins, 0) << "one unit left, not five minus one plus one";
}

TEST_F(PayoutTest, WithSeveralTemplatesTheFirstIsNeverUsed) {
  struct Case {
    int templates;
    std::vector<int> script;  ///< chute, then template
    const char* made;
    const char* reason;
  };
  const Case cases[] = {
      {1, {1}, "Green0", "a single template is used without a draw"},
      {2, {1, 1}, "Green1", "of two, always the second"},
      {3, {2, 2}, "Green2", "of three, one drawn from the second and third"},
  };
  for (const Case& c : cases) {
    payout->greenGemTemplates.clear();
    for (int i = 0; i < c.templates; ++i)
      payout->greenGemTemplates.push_back(test::PieceTemplate("GreenGem", "Green" + std::to_string(i)));
    const int before = rig.Count(c.made);
    payout->GreenGemPayout(1);
    // The chute is drawn first, then the template if there are several.
    rig.run.random.Script(c.script);
    rig.Step();
    rig.run.random.Unscript();
    EXPECT_EQ(rig.Count(c.made) - before, 1) << c.reason;
  }
  // The list runs through all three cases: one chute draw, then chute and "1..1", then chute and
  // "1..2". With n templates the draw is from 1 to n - 1 and serves as an index from zero, which
  // is why the first is never reached.
  EXPECT_EQ(rig.run.random.GetAsked(), (std::vector<std::string>{"1..2", "1..2", "1..1", "1..2", "1..2"}));
}

TEST_F(PayoutTest, AnEmptyTemplateListUsesUpTheGemsWithoutMakingAny) {
  payout->redGemTemplates.clear();
  payout->RedGemPayout(2);
  // One gem is spent per frame and each still draws its chute, even though there is no template to
  // make it from.
  rig.run.random.Script({1, 2});
  EXPECT_EQ(Frame().red, 0);
  EXPECT_EQ(Frame().red, 0);
  rig.run.random.Unscript();
  // With nothing left in the script, three more frames must ask for nothing; the record stays at
  // the two draws made before.
  rig.run.random.Script({});
  rig.Step(3);
  EXPECT_EQ(rig.run.random.Remaining(), 0u) << "both gems spent: no further chute draws";
  EXPECT_EQ(rig.run.random.GetAsked().size(), 2u);
}

}  // namespace
}  // namespace velmora
