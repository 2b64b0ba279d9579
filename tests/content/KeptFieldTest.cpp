#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/CoinHolder.h"
#include "content/CommittedProgress.h"
#include "content/Scenes.h"
#include "content/SettledPile.h"
#include "panels/SceneTransition.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/sqlite/SqliteStore.h"
#include "playfield/FieldKeeper.h"
#include "playfield/Pieces.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
/// How far a piece may have moved in the physics step of the frame that laid it (a coin is 0.7 across).
constexpr float kLaidTolerance = 0.05f;

struct Seen {
  std::string tag;
  Vec3 position;
};

std::vector<Seen> PiecesOn(const Scene& inScene) {
  std::vector<Seen> pieces;
  inScene.ForEachObject([&](const Object& inObject) {
    if (!inObject.IsDestroyed() && piece::IsPiece(inObject.GetTag()))
      pieces.push_back({inObject.GetTag(), inObject.GetWorldPosition()});
  });
  return pieces;
}

/// Coins the pieces would bring in the winning pocket.
long Worth(const std::vector<Seen>& inPieces) {
  long worth = 0;
  for (const Seen& seen : inPieces)
    worth += piece::Find(seen.tag)->worth;
  return worth;
}

// The game on Bullet with its progress in a real store in a folder of its own.
class KeptFieldTest : public ::testing::Test {
 protected:
  KeptFieldTest()
      : dir(fs::temp_directory_path() / ("velmora-field-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(dir);
    Log quiet;
    store = OpenProgressStore(dir, quiet);
    run = std::make_unique<test::TestEngine>(store.get(), [] { return MakeBulletPhysics(); });
    RegisterGameScenes(*run->engine);
  }
  ~KeptFieldTest() override {
    run.reset();
    store.reset();
    fs::remove_all(dir);
  }

  Scene& Enter() {
    run->engine->LoadScene("GameScene");
    Scene& scene = run->GetScene();
    const FieldKeeper* keeper = scene.FindComponent<FieldKeeper>();
    for (int i = 0; i < 10 && !keeper->IsLaid(); ++i)
      run->Step();
    EXPECT_TRUE(keeper->IsLaid());
    return scene;
  }
  CoinHolder& Bank() { return *run->GetScene().FindComponent<CoinHolder>(); }
  void Tap(int inTouches) {
    for (int i = 0; i < inTouches; ++i) {
      run->engine->GetInput().Tap({250.0f + 10.0f * static_cast<float>(i % 5), 560.0f});
      run->Step();
    }
  }
  /// Leaves through the exit and the fade; returns the pieces as they lay when the fade saved the bank.
  std::vector<Seen> Leave() {
    run->GetScene().FindComponent<SceneTransition>()->EndScene();
    for (int frame = 0; frame < 120; ++frame) {
      // The fade saves in the frame's per-frame steps, before this frame's physics moves a piece.
      std::vector<Seen> before = PiecesOn(run->GetScene());
      run->Step();
      if (run->GetScene().GetName() == "TitleScene") return before;
    }
    ADD_FAILURE() << "the fade never reached the title";
    return {};
  }

  fs::path dir;
  std::unique_ptr<KeyValueStore> store;
  std::unique_ptr<test::TestEngine> run;
};

TEST_F(KeptFieldTest, AFirstVisitStartsOnTheSettledPile) {
  const std::vector<Seen> pieces = PiecesOn(Enter());
  const ShippedField pile = SettledPile();
  ASSERT_GT(pile.pieces.size(), 200u) << "a full field, not a handful";
  ASSERT_EQ(pieces.size(), pile.pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].tag, piece::Of(pile.pieces[i].kind).tag);
    EXPECT_LT(glm::distance(pieces[i].position, pile.pieces[i].position), kLaidTolerance);
  }
}

TEST_F(KeptFieldTest, LeavingAndComingBackFindsTheSamePiecesAndTheSameCoins) {
  Enter();
  Tap(15);
  run->Step(300);
  const std::vector<Seen> left = Leave();
  const int bankLeft = test::CommittedInt(dir / "progress.db", "CoinHolder").value_or(-1);
  ASSERT_GT(left.size(), 200u);

  // The next run of the program: a store opened afresh on the same file.
  run.reset();
  store.reset();
  Log quiet;
  store = OpenProgressStore(dir, quiet);
  run = std::make_unique<test::TestEngine>(store.get(), [] { return MakeBulletPhysics(); });
  RegisterGameScenes(*run->engine);
  const std::vector<Seen> back = PiecesOn(Enter());

  EXPECT_EQ(Bank().GetCoinAmount(), bankLeft);
  EXPECT_EQ(Worth(back), Worth(left)) << "leaving costs no coin on the field, coming back makes none";
  ASSERT_EQ(back.size(), left.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].tag, left[i].tag) << "piece " << i;
    EXPECT_LT(glm::distance(back[i].position, left[i].position), kLaidTolerance) << "piece " << i;
  }
  EXPECT_TRUE(run->logLines.empty()) << run->logLines.front();
}

TEST_F(KeptFieldTest, AFieldThatCannotBeLaidIsSetAsideWithOneLineAndThePileIsUsed) {
  struct Case {
    StoredPiece bad;
    const char* reason;
  };
  const Case cases[] = {
      {.bad = {.kind = "Pebble", .position = {0.0f, 0.1f, -2.0f}}, .reason = "a kind the game does not know"},
      {.bad = {.kind = "Coin", .position = {0.0f, 40.0f, -2.0f}},
       .reason = "a piece far outside the cabinet"},
      {.bad = {.kind = "Coin", .position = {0.0f, 0.1f, -2.0f}, .rotation = Quat(0.0f, 0.0f, 0.0f, 0.0f)},
       .reason = "a rotation of no length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    StoredField kept;
    kept.pieces = {{.kind = "Coin", .position = {0.5f, 0.1f, -2.0f}}, c.bad};
    store->SetField(kept);
    store->Flush();
    run->logLines.clear();
    EXPECT_EQ(PiecesOn(Enter()).size(), SettledPile().pieces.size());
    ASSERT_EQ(run->logLines.size(), 1u);
    EXPECT_NE(run->logLines.front().find("set aside"), std::string::npos) << run->logLines.front();
    StoredField after;
    std::string reason;
    EXPECT_NE(store->GetField(after, reason), FieldRead::Read) << "the bad field is no longer the kept one";
  }
}

TEST_F(KeptFieldTest, PlayWithoutLeavingIsSavedWithItsFieldEveryFewSeconds) {
  Enter();
  struct Moment {
    int bank;
    size_t pieces;
  };
  std::vector<Moment> moments;
  for (int second = 0; second < 12; ++second) {
    Tap(2);
    for (int frame = 2; frame < 60; ++frame) {
      moments.push_back({Bank().GetCoinAmount(), PiecesOn(run->GetScene()).size()});
      run->Step();
    }
  }
  // What a kill now would leave: the committed bank, and the field committed with it.
  const fs::path file = dir / "progress.db";
  const std::optional<int> committed = test::CommittedInt(file, "CoinHolder");
  ASSERT_TRUE(committed.has_value());
  const int committedPieces = test::CommittedCount(file, "SELECT count(*) FROM field");
  // The bank as it stood within the last interval (2 s, and the frame of the save itself). In the saving
  // frame the shooter and the chutes may have made their pieces before the bank saved.
  bool matched = false;
  for (size_t i = moments.size() > 121 ? moments.size() - 121 : 0; i < moments.size(); ++i) {
    const int made = committedPieces - static_cast<int>(moments[i].pieces);
    matched = matched || (moments[i].bank == *committed && made >= 0 && made <= 3);
  }
  EXPECT_TRUE(matched) << "committed bank " << *committed << " with " << committedPieces
                       << " pieces, never seen together in the last two seconds";
  EXPECT_NE(*committed, moments.front().bank) << "the play must have changed the bank";
}

}  // namespace
}  // namespace velmora
