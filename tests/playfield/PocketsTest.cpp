/*
 * Sends contact events by hand into a small playfield scene and checks what its surfaces do with a
 * piece: credit and sound at the pocket, silent removal at the side drop, a lottery reservation at
 * the start hole, a clink on the upper board. Results are read from the bank, the recorded plays
 * and the log of asked random ranges. These pile up during a test, so loops often compare with a
 * value taken before the event. Script fixes the coming draws and Unscript ends that. The particle
 * test at the end needs only a bare rig and its clock.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "lottery/GameController.h"
#include "platform/headless/RecordingAudio.h"
#include "playfield/CoinDestroyer.h"
#include "playfield/Destroyer.h"
#include "playfield/LeverOnZone.h"
#include "playfield/ParticleDestroy.h"
#include "playfield/PlayfieldRig.h"
#include "playfield/TopBoard.h"

namespace velmora {
namespace {

using Kind = ContactEvent::Kind;
using test::PlayfieldRig;

// The surfaces of the playfield on one scene: the winning pocket, a side drop, the start hole with the
// lottery on the controller (without reels, so every entry only draws its number), and the upper board.
class PocketsTest : public ::testing::Test {
 protected:
  PocketsTest()
      : rig([this](Scene& ioScene, Object& ioController) {
          pocket = &ioScene.CreateObject("WinningPocket");
          pocket->AddSoundSource();
          destroyer = &pocket->AddComponent<CoinDestroyer>();
          // Takes the controller object, not the bank component. The rig adds the CoinHolder to
          // that object before it calls this builder.
          destroyer->coinHolder = &ioController;
          destroyer->reward = 1;
          destroyer->getSe = {test::Clip("pocket1"), test::Clip("pocket2"), test::Clip("pocket3")};

          drop = &ioScene.CreateObject("SideDrop");
          drop->AddComponent<Destroyer>();

          ioController.AddComponent<GameController>();
          hole = &ioScene.CreateObject("StartHole");
          hole->AddComponent<LeverOnZone>().gameController = &ioController;

          board = &ioScene.CreateObject("TopBoard");
          board->AddSoundSource();
          TopBoard& top = board->AddComponent<TopBoard>();
          top.coinSe1 = test::Clip("coin_strike1");
          top.coinSe2 = test::Clip("coin_strike2");
          top.coinSe3 = test::Clip("coin_strike3");
        }) {}

  // Every piece is named "Piece" whatever its tag, so Count("Piece") counts across all tags.
  Object& Piece(const std::string& inTag) {
    Object& piece =
        rig.GetScene().Instantiate(*test::PieceTemplate(inTag, "Piece"), {0, 0, 0}, kIdentityRotation);
    return piece;
  }

  /// Lottery numbers drawn so far: each reservation draws exactly one.
  int Reservations() {
    // The log runs from the start of the test, so callers take the difference of two calls. The
    // start hole's draw is recognised by its range alone.
    int count = 0;
    for (const std::string& range : rig.run.random.GetAsked())
      count += range == "1..20000";
    return count;
  }

  int Sounds() { return static_cast<int>(rig.run.audio.GetPlays().size()); }

  // The builder fills these pointers while rig is being constructed. Declared after rig, their
  // nullptr initialisers would run later and wipe them.
  Object* pocket = nullptr;
  CoinDestroyer* destroyer = nullptr;
  Object* drop = nullptr;
  Object* hole = nullptr;
  Object* board = nullptr;
  PlayfieldRig rig;
};

struct TagCase {
  const char* tag;
  int credit;   ///< with reward 1; 0 for pieces the pocket leaves alone
  int objType;  ///< the reservation it files at the start hole, 0 for none
};

// Five tags earn credit and three do not. "coin" in lower case checks that tags match by exact
// case; watermelon and cherries are credited yet file no reservation.
const TagCase kTags[] = {
    {"Coin", 1, 1},      {"GreenGem", 2, 2}, {"RedGem", 2, 3}, {"WaterMelon", 10, 0},
    {"Cherries", 10, 0}, {"Untagged", 0, 0}, {"Pusher", 0, 0}, {"coin", 0, 0},
};

TEST_F(PocketsTest, WinningPocketCreditsByTagRemovesThePieceAndPlaysOneSound) {
  for (const TagCase& c : kTags) {
    const int bank = rig.bank->GetCoinAmount();
    const int sounds = Sounds();
    // A credited piece gets one scripted draw, index 2 for the clip; a piece left alone gets none.
    rig.run.random.Script(c.credit > 0 ? std::vector<int>{2} : std::vector<int>{});
    Object& piece = Piece(c.tag);
    rig.Contact(Kind::TriggerEnter, *pocket, piece);
    EXPECT_EQ(rig.bank->GetCoinAmount() - bank, c.credit) << c.tag;
    EXPECT_EQ(piece.IsDestroyed(), c.credit > 0) << c.tag;
    // Stops the test on a wrong count, because back() below needs at least one recorded play.
    ASSERT_EQ(Sounds() - sounds, c.credit > 0 ? 1 : 0) << c.tag;
    if (c.credit > 0) {
      const PlayRecord& play = rig.run.audio.GetPlays().back();
      EXPECT_EQ(play.clip, "pocket3") << "the drawn index 2 picks the third clip";
      EXPECT_TRUE(play.oneShot);
      EXPECT_EQ(play.source, "WinningPocket");
    }
    rig.run.random.Unscript();
    // The piece reference is used only before this step, since a destroyed object can be gone once
    // a frame has ended.
    rig.Step();
  }
  EXPECT_EQ(rig.Count("Piece"), 3) << "the three pieces the pocket takes no credit for stay";
}

TEST_F(PocketsTest, SoundIsDrawnOverTheWholeListOfPocketSounds) {
  rig.run.random.Script({0});
  rig.Contact(Kind::TriggerEnter, *pocket, Piece("Coin"));
  // The range is inclusive: three clips give 0..2, so the last index is the list size less one.
  EXPECT_EQ(rig.run.random.GetAsked().back(), "0..2");
  EXPECT_EQ(rig.run.audio.GetPlays().back().clip, "pocket1");
}

TEST_F(PocketsTest, RewardScalesEveryCredit) {
  struct Case {
    int reward;
    const char* tag;
    int credit;
    const char* reason;
  };
  // INT_MAX / 5 is 429496729, and ten times that is 4294967290, about twice what an int holds. The
  // credit must stop at INT_MAX, 2147483647.
  const Case cases[] = {
      {3, "Coin", 3, "one coin is worth the reward"},
      {3, "RedGem", 6, "a gem twice"},
      {3, "Cherries", 30, "a fruit piece ten times"},
      {INT_MAX / 5, "WaterMelon", INT_MAX, "ten times a huge reward saturates instead of overflowing"},
  };
  for (const Case& c : cases) {
    // With an empty bank the balance equals the credit, and a credit of INT_MAX still fits.
    rig.SetCoins(0);
    destroyer->reward = c.reward;
    rig.Contact(Kind::TriggerEnter, *pocket, Piece(c.tag));
    EXPECT_EQ(rig.bank->GetCoinAmount(), c.credit) << c.reason;
    rig.Step();
  }
}

TEST_F(PocketsTest, APieceIsCreditedOnceEvenWhenItTouchesThePocketTwiceInAFrame) {
  Object& coin = Piece("Coin");
  const int bank = rig.bank->GetCoinAmount();
  rig.Contact(Kind::TriggerEnter, *pocket, coin);
  // No frame runs between these events, so the coin is already marked destroyed but can still be
  // reported. Leaving and entering again must not make it count as new.
  rig.Contact(Kind::TriggerLeave, *pocket, coin);
  rig.Contact(Kind::TriggerEnter, *pocket, coin);
  EXPECT_EQ(rig.bank->GetCoinAmount() - bank, 1);
  EXPECT_EQ(Sounds(), 1);
}

TEST_F(PocketsTest, AnEmptySoundListCreditsSilentlyWithoutADraw) {
  destroyer->getSe.clear();
  rig.run.random.Script({});
  const int bank = rig.bank->GetCoinAmount();
  rig.Contact(Kind::TriggerEnter, *pocket, Piece("GreenGem"));
  EXPECT_EQ(rig.bank->GetCoinAmount() - bank, 2);
  EXPECT_EQ(Sounds(), 0);
  // An empty log also rules out a draw whose result was thrown away.
  EXPECT_TRUE(rig.run.random.GetAsked().empty());
}

TEST_F(PocketsTest, SideDropRemovesPiecesWithoutCreditOrSound) {
  for (const TagCase& c : kTags) {
    const int bank = rig.bank->GetCoinAmount();
    Object& piece = Piece(c.tag);
    rig.Contact(Kind::TriggerEnter, *drop, piece);
    // A credit above 0 serves as the list of pieces to remove; the amount itself plays no part at
    // the side drop.
    EXPECT_EQ(piece.IsDestroyed(), c.credit > 0) << c.tag << ": every piece the pocket would take";
    EXPECT_EQ(rig.bank->GetCoinAmount(), bank) << c.tag;
    rig.Step();
  }
  EXPECT_EQ(Sounds(), 0);
  EXPECT_EQ(rig.Count("Piece"), 3);
}

TEST_F(PocketsTest, StartHoleFilesOneReservationPerPieceWhenItLeavesTheVolume) {
  for (const TagCase& c : kTags) {
    const int before = Reservations();
    Object& piece = Piece(c.tag);
    rig.Contact(Kind::TriggerEnter, *hole, piece);
    EXPECT_EQ(Reservations(), before) << c.tag << ": entering files nothing";
    rig.Contact(Kind::TriggerLeave, *hole, piece);
    // Only whether objType is above 0 matters here: Coin, GreenGem and RedGem each expect one
    // draw, the other five tags none.
    EXPECT_EQ(Reservations() - before, c.objType > 0 ? 1 : 0) << c.tag;
    EXPECT_FALSE(piece.IsDestroyed()) << c.tag << ": the hole leaves the piece to the scene";
  }
}

TEST_F(PocketsTest, UpperBoardClinksForCoinsOnThreeDrawsInFive) {
  struct Case {
    int draw;
    const char* clip;
  };
  // A null clip means the draw stays silent. Draws 1 to 3 select a clip and 4 and 5 do not, which
  // gives three in five.
  const Case cases[] = {
      {1, "coin_strike1"}, {2, "coin_strike2"}, {3, "coin_strike3"}, {4, nullptr}, {5, nullptr}};
  for (const Case& c : cases) {
    // Emptying the recorder lets Sounds() be compared with 0 or 1 directly instead of with an
    // earlier count.
    rig.run.audio.Clear();
    rig.run.random.Script({c.draw});
    rig.Contact(Kind::Collision, *board, Piece("Coin"));
    EXPECT_EQ(rig.run.random.GetAsked().back(), "1..5");
    ASSERT_EQ(Sounds(), c.clip != nullptr ? 1 : 0) << "draw " << c.draw;
    if (c.clip != nullptr) {
      EXPECT_EQ(rig.run.audio.GetPlays().back().clip, c.clip);
      EXPECT_TRUE(rig.run.audio.GetPlays().back().oneShot);
    }
    rig.run.random.Unscript();
  }
}

TEST_F(PocketsTest, UpperBoardIgnoresEverythingButCoins) {
  rig.run.random.Script({});
  for (const char* tag : {"GreenGem", "RedGem", "WaterMelon", "Untagged"})
    rig.Contact(Kind::Collision, *board, Piece(tag));
  EXPECT_EQ(Sounds(), 0);
  EXPECT_TRUE(rig.run.random.GetAsked().empty());
}

TEST(ParticleDestroyTest, EffectRemovesItselfOnceItsDurationHasPassed) {
  PlayfieldRig rig([](Scene&, Object&) {});
  // Lets half a second pass before the effect exists. A duration measured from the start of the
  // scene instead of from the effect's creation would then end it too early.
  rig.Step(30);
  const TemplateRef effect = MakeTemplate("Effect", [](Object& ioEffect) {
    ParticleSystem particles;
    particles.duration = 0.5f;
    ioEffect.SetParticles(particles);
    ioEffect.AddComponent<ParticleDestroy>();
  });
  // Keeps the handle, not the reference: the object is expected to go, and a handle can still be
  // resolved afterwards, giving null.
  const ObjectHandle handle =
      rig.GetScene().Instantiate(*effect, {0, 7.5f, 3.85f}, kIdentityRotation).GetHandle();
  // Thirty frames of 1/60 s add up to the 0.5 s duration, so removal may come only with the 31st.
  rig.Step(30);
  EXPECT_NE(rig.GetScene().Resolve(handle), nullptr) << "still there through its half second";
  rig.Step(1);
  EXPECT_EQ(rig.GetScene().Resolve(handle), nullptr) << "gone at the end of the first frame after it";
}

}  // namespace
}  // namespace velmora
