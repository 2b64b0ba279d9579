/*
 * Steps a DisplayController through fixed frames in a test engine and checks which characters show
 * and at what scale. The fixture builds a scene of characters that start at scale 0, hands them to
 * the controller and keeps the same objects, in creation order, for reading back. A test gives a
 * count or an addition, advances the frames, and compares names and scales with exact values. Show
 * expects a hidden display and Change a standing one, so their order matters. Tests that loop over
 * cases call SetUp again to begin each case with a new scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cabinet/CharGroup.h"
#include "cabinet/DisplayController.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// Frames of 1/64 s keep every scale step exact, so the timings can be checked to the frame.
constexpr float kFrame = 1.0f / 64.0f;

// A counter display whose characters are two pieces each, named after what they show: "bonus", "last",
// "chance", the digits "h0".."h9", "t0".."t9", "o0".."o9" of the three slots and the signs "h+" and "t+".
class DisplayControllerTest : public ::testing::Test {
 public:
  void SetUp() override {
    // GoogleTest runs this once per test, and the case loops call it again. ScaleOf returns the
    // first match by name, so entries left from an earlier load would be read in place of the new
    // ones.
    characters.clear();
    run.Load("Display", [this](Scene& scene) {
      display = &scene.CreateObject("GameController").AddComponent<DisplayController>();
      display->bonusGameObj = &Character(scene, "bonus");
      for (const char* slot : {"h", "t", "o"}) {
        // In each list the digit is also its index. The sign follows at index 10 for the first two
        // slots; the third slot has ten entries and no sign.
        std::vector<Object*>& list =
            slot[0] == 'h' ? display->num100Obj : (slot[0] == 't' ? display->num10Obj : display->num1Obj);
        for (int d = 0; d < 10; ++d)
          list.push_back(&Character(scene, slot + std::to_string(d)));
        if (slot[0] != 'o') list.push_back(&Character(scene, std::string(slot) + "+"));
      }
      display->lastObj = &Character(scene, "last");
      display->chanceObj = &Character(scene, "chance");
    });
  }

  Object& Character(Scene& ioScene, const std::string& inName) {
    Object& character = ioScene.CreateObject(inName);
    CharGroup& group = character.AddComponent<CharGroup>();
    for (int i = 0; i < 2; ++i) {
      Object& piece = ioScene.CreateObject(inName + ".piece", &character);
      // Zero width and height make the display start hidden. The depth of 0.3 differs from both
      // resting scales, 0 and 1, so ScaleOf notices if all three axes are scaled together.
      piece.SetLocalScale({0.0f, 0.0f, 0.3f});
      group.charGroup.push_back(&piece);
    }
    // Creation order becomes the order of names in Visible. An added ten reads "h+ t1 o0" because
    // h+ comes after h9 and before the t slot; creating the characters in another order would
    // break the expected strings.
    characters.push_back(&character);
    return character;
  }

  // The scale of a character; both pieces must agree and keep their depth.
  float ScaleOf(const std::string& inName) const {
    for (const Object* character : characters) {
      if (character->GetName() != inName) continue;
      const auto& pieces = character->GetComponent<CharGroup>()->GetCharGroup();
      EXPECT_EQ(pieces[0]->GetLocalScale(), pieces[1]->GetLocalScale()) << inName;
      EXPECT_EQ(pieces[0]->GetLocalScale().z, 0.3f) << inName << " keeps its depth";
      EXPECT_EQ(pieces[0]->GetLocalScale().x, pieces[0]->GetLocalScale().y) << inName;
      return pieces[0]->GetLocalScale().x;
    }
    // The -1 returned after this equals neither resting scale, so a mistyped name cannot pass for
    // a hidden character.
    ADD_FAILURE() << "no character " << inName;
    return -1.0f;
  }

  // Every character with a scale above 0, in slot order.
  std::string Visible() const {
    std::string shown;
    for (const Object* character : characters) {
      if (ScaleOf(character->GetName()) <= 0.0f) continue;
      if (!shown.empty()) shown += ' ';
      shown += character->GetName();
    }
    return shown;
  }

  // True when everything shown stands at full size.
  bool Steady() const {
    for (const Object* character : characters) {
      const float s = ScaleOf(character->GetName());
      // A hidden display counts as steady too, so this says nothing about what is shown; the tests
      // pair it with Visible.
      if (s != 0.0f && s != 1.0f) return false;
    }
    return true;
  }

  void Frames(int inFrames) { run.Step(inFrames, kFrame); }

  // Shows a count from the hidden display and waits until it stands.
  void Show(int inCount) {
    // From a hidden display a count grows by 2/64 a frame, so 32 frames take it from 0 to exactly
    // 1.
    display->SetDisplayCount(inCount);
    Frames(32);
  }
  void Change(int inCount) {
    // The old count needs 64 frames to shrink. The new one takes its first step in the 64th of
    // them and reaches 1 in frame 127, which leaves one frame to spare.
    display->SetDisplayCount(inCount);
    Frames(128);
  }

  test::TestEngine run;
  DisplayController* display = nullptr;
  std::vector<Object*> characters;
};

TEST_F(DisplayControllerTest, CountsDownFromTenToTheLastGameAndHides) {
  EXPECT_FALSE(display->GetDisplayCountFlg());
  display->SetDisplayCount(10);
  Frames(16);
  EXPECT_EQ(Visible(), "bonus t1 o0");
  EXPECT_EQ(ScaleOf("t1"), 0.5f) << "the first count grows in at twice the speed";
  EXPECT_EQ(ScaleOf("bonus"), 0.5f);
  Frames(16);
  EXPECT_TRUE(Steady());
  EXPECT_TRUE(display->GetDisplayCountFlg());

  for (int n = 9; n >= 0; --n) {
    SCOPED_TRACE("count " + std::to_string(n));
    display->SetDisplayCount(n);
    Frames(32);
    // The first count to leave is 10, with two digits. After that a single digit leaves, for
    // example "o1" when n is 0.
    const std::string old = n == 9 ? "bonus t1 o0" : "bonus o" + std::to_string(n + 1);
    EXPECT_EQ(Visible(), old) << "the old count leaves over one second";
    // In frame 64 the old scale reaches 0 and the new one is already at 1/64, so the names change
    // here. The 63 frames below bring it to 64/64.
    Frames(32);
    const std::string now = n > 0 ? "bonus o" + std::to_string(n) : "bonus last";
    EXPECT_EQ(Visible(), now) << "the new count enters at once after";
    Frames(63);
    EXPECT_EQ(Visible(), now);
    EXPECT_TRUE(Steady());
  }

  // The flag drops by the next frame, while the heading and the label still need 64 frames to
  // shrink together: 1 - 32/64 = 0.5 halfway.
  display->SetDisplayCount(-1);
  Frames(1);
  EXPECT_FALSE(display->GetDisplayCountFlg());
  Frames(31);
  EXPECT_EQ(ScaleOf("bonus"), 0.5f);
  EXPECT_EQ(ScaleOf("last"), 0.5f);
  Frames(32);
  EXPECT_EQ(Visible(), "");
}

TEST_F(DisplayControllerTest, AddedTenOnAShownThreeFollowsItsTimeline) {
  Show(3);
  display->AddDisplayCount(10);
  struct Checkpoint {
    int frame;  // since the addition
    const char* visible;
    const char* character;
    float scale;
    bool adding;
    const char* reason;
  };
  // Frames count from the addition and must rise, since the loop steps by their differences. The
  // added number is at 1/64 in frame 64, 32/64 in frame 95 and 1 in frame 127. Its first shrinking
  // step falls in frame 158, so frame 189 shows 1 - 32/64 = 0.5 and frame 221 shows 0. The total,
  // 3 + 10 = 13, starts in frame 252 and takes 64 steps, the last in frame 315.
  const Checkpoint checkpoints[] = {
      {.frame = 32,
       .visible = "bonus o3",
       .character = "o3",
       .scale = 0.5f,
       .adding = true,
       .reason = "the 3 shrinks over one second"},
      {.frame = 64,
       .visible = "bonus h+ t1 o0",
       .character = "t1",
       .scale = 1.0f / 64.0f,
       .adding = true,
       .reason = "then the sign and 10 grow in"},
      {.frame = 95,
       .visible = "bonus h+ t1 o0",
       .character = "h+",
       .scale = 0.5f,
       .adding = true,
       .reason = "half grown about 1.5 s in"},
      {.frame = 127,
       .visible = "bonus h+ t1 o0",
       .character = "o0",
       .scale = 1.0f,
       .adding = true,
       .reason = "fully grown"},
      {.frame = 157,
       .visible = "bonus h+ t1 o0",
       .character = "t1",
       .scale = 1.0f,
       .adding = true,
       .reason = "held for half a second"},
      {.frame = 189,
       .visible = "bonus h+ t1 o0",
       .character = "t1",
       .scale = 0.5f,
       .adding = true,
       .reason = "shrinking again"},
      {.frame = 221, .visible = "bonus", .character = "t1", .scale = 0.0f, .adding = true, .reason = "gone"},
      {.frame = 251,
       .visible = "bonus",
       .character = "o3",
       .scale = 0.0f,
       .adding = true,
       .reason = "half a second with no number"},
      {.frame = 252,
       .visible = "bonus t1 o3",
       .character = "o3",
       .scale = 1.0f / 64.0f,
       .adding = true,
       .reason = "the total grows in"},
      {.frame = 314,
       .visible = "bonus t1 o3",
       .character = "t1",
       .scale = 63.0f / 64.0f,
       .adding = true,
       .reason = "the next game is still held back"},
      {.frame = 315,
       .visible = "bonus t1 o3",
       .character = "t1",
       .scale = 1.0f,
       .adding = false,
       .reason = "done once 13 is fully grown"},
  };
  int at = 0;
  for (const Checkpoint& c : checkpoints) {
    SCOPED_TRACE(c.reason);
    Frames(c.frame - at);
    at = c.frame;
    EXPECT_EQ(Visible(), c.visible);
    EXPECT_EQ(ScaleOf(c.character), c.scale);
    // The flag stays up through the empty gap and the growth of the total, and drops in the same
    // frame in which 13 reaches full size.
    EXPECT_EQ(display->GetAddDisplayCountFlg(), c.adding);
  }
  Change(12);
  EXPECT_EQ(Visible(), "bonus t1 o2") << "the display goes on from the total";
}

TEST_F(DisplayControllerTest, AdditionOnTheLastGameShrinksTheLabelAndGrowsTheTotalAlone) {
  Show(1);
  Change(0);
  ASSERT_EQ(Visible(), "bonus last");
  display->AddDisplayCount(10);
  Frames(32);
  EXPECT_EQ(ScaleOf("last"), 0.5f);
  Frames(32);
  EXPECT_EQ(Visible(), "bonus h+ t1 o0");
  // 32 + 32 + 251 = 315, the frame in which the timeline above ends. The last game is count 0, so
  // the total is 0 + 10 = 10.
  Frames(251);
  EXPECT_FALSE(display->GetAddDisplayCountFlg());
  EXPECT_EQ(Visible(), "bonus t1 o0");
  EXPECT_TRUE(Steady());
  Change(9);
  EXPECT_EQ(Visible(), "bonus o9");
}

TEST_F(DisplayControllerTest, NewCountCancelsAHeldOrShrinkingAddition) {
  struct Case {
    int framesIntoAddition;
    float addedScale;  // of the added number when the count arrives
    const char* reason;
  };
  // Frame 140 lies between full growth in frame 127 and the first shrinking step in frame 158.
  // Frame 189 is 32 steps into the shrinking.
  const Case cases[] = {
      {140, 1.0f, "the added number is held"},
      {189, 0.5f, "the added number is shrinking"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SetUp();
    Show(3);
    display->AddDisplayCount(10);
    Frames(c.framesIntoAddition);
    ASSERT_EQ(ScaleOf("t1"), c.addedScale);
    display->SetDisplayCount(12);
    EXPECT_FALSE(display->GetAddDisplayCountFlg()) << "the reel sequence may go on at once";
    Frames(1);
    EXPECT_EQ(Visible(), "bonus o3") << "the change starts from the count shown before the addition";
    // The returning 3 takes over the scale of the added number instead of jumping to full size:
    // 63/64 after one frame in the first case, 31/64 in the second.
    EXPECT_EQ(ScaleOf("o3"), c.addedScale - kFrame);
    // Shrinking the 3 and growing 12 takes at most 127 frames, so 192 are enough for both cases.
    Frames(192);
    EXPECT_EQ(Visible(), "bonus t1 o2");
    EXPECT_TRUE(Steady());
  }
}

// Calls closer together than any animation: every one must end with the display standing on the last count
// given, nothing half-scaled and no addition left pending.
TEST_F(DisplayControllerTest, CallsArrivingMidAnimationNeverLeaveTheDisplayStuck) {
  struct Case {
    // A TEST_F body belongs to a class derived from the fixture, and C++ bars a derived class from
    // protected members through a reference to its base. These lambdas therefore need the
    // fixture's members to be public.
    std::function<void(DisplayControllerTest&)> calls;
    const char* settles;
    const char* reason;
  };
  const Case cases[] = {
      {[](DisplayControllerTest& t) {
         t.display->SetDisplayCount(10);
         t.Frames(10);
         t.display->SetDisplayCount(25);
       },
       "bonus t2 o5", "a count while the first one appears takes its place and keeps growing"},
      {[](DisplayControllerTest& t) {
         t.Show(10);
         t.display->SetDisplayCount(9);
         t.Frames(20);
         t.display->SetDisplayCount(8);
       },
       "bonus o8", "a count while the old one leaves is the one that enters"},
      {[](DisplayControllerTest& t) {
         t.Show(10);
         t.display->SetDisplayCount(9);
         // The 9 takes its first step in frame 64, so in frame 80 it stands at 17/64 and must be
         // back at 16/64 one frame after the new count.
         t.Frames(80);
         const float entering = t.ScaleOf("o9");
         t.display->SetDisplayCount(8);
         t.Frames(1);
         EXPECT_EQ(t.ScaleOf("o9"), entering - kFrame) << "the entering count turns round where it stands";
       },
       "bonus o8", "a count while the new one enters"},
      {[](DisplayControllerTest& t) {
         t.Show(1);
         t.display->SetDisplayCount(0);
         t.Frames(80);
         t.display->SetDisplayCount(5);
       },
       "bonus o5", "the last-game label leaves with an interrupted 0"},
      {[](DisplayControllerTest& t) {
         t.Show(3);
         t.display->AddDisplayCount(10);
         t.Frames(20);
         t.display->SetDisplayCount(12);
       },
       "bonus t1 o2", "a count while the shown one shrinks for an addition"},
      {[](DisplayControllerTest& t) {
         t.Show(3);
         t.display->AddDisplayCount(10);
         t.Frames(100);
         t.display->SetDisplayCount(12);
       },
       "bonus t1 o2", "a count while the added number grows"},
      {[](DisplayControllerTest& t) {
         t.Show(3);
         t.display->AddDisplayCount(10);
         // Frame 280 lies between 252 and 315, while 13 grows in on the timeline of the earlier
         // test.
         t.Frames(280);
         t.display->SetDisplayCount(12);
       },
       "bonus t1 o2", "a count while the total grows"},
      {[](DisplayControllerTest& t) {
         t.Show(10);
         t.display->SetDisplayCount(9);
         t.Frames(20);
         t.display->AddDisplayCount(5);
         // The change to 9 ends near frame 127 and the addition takes about 315 more, so at frame
         // 220 it is still running. It then settles on 9 + 5 = 14.
         t.Frames(200);
         EXPECT_TRUE(t.display->GetAddDisplayCountFlg()) << "the addition runs once the count stands";
       },
       "bonus t1 o4", "an addition during a count change waits for it"},
      {[](DisplayControllerTest& t) {
         t.Show(10);
         t.display->SetDisplayCount(9);
         t.Frames(20);
         t.display->SetDisplayCount(-1);
       },
       "", "hiding mid-change leaves no digit standing"},
      {[](DisplayControllerTest& t) {
         t.Show(3);
         t.display->AddDisplayCount(0);
         EXPECT_FALSE(t.display->GetAddDisplayCountFlg());
       },
       "bonus o3", "adding nothing is no addition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SetUp();
    c.calls(*this);
    // These 8 s outlast the longest case, a change of about 127 frames followed by an addition of
    // about 315.
    Frames(64 * 8);
    EXPECT_EQ(Visible(), c.settles);
    EXPECT_TRUE(Steady());
    EXPECT_FALSE(display->GetAddDisplayCountFlg());
  }
}

TEST_F(DisplayControllerTest, ChanceLabelSwingsOnItsOwnEvenWhileTheCounterIsHidden) {
  display->SetChanceZoneDisplay(true);
  // The label takes 32 frames each way, so 16 frames give 0.5 both when it appears and when it
  // leaves.
  Frames(16);
  EXPECT_EQ(ScaleOf("chance"), 0.5f);
  Frames(16);
  EXPECT_EQ(Visible(), "chance");
  // A visible chance label does not make the counter count as shown: 7 still enters at the double
  // speed of a first count and is full after 32 frames.
  display->SetDisplayCount(7);
  Frames(32);
  display->SetChanceZoneDisplay(false);
  Frames(16);
  EXPECT_EQ(ScaleOf("chance"), 0.5f);
  EXPECT_EQ(ScaleOf("o7"), 1.0f);
  Frames(16);
  EXPECT_EQ(Visible(), "bonus o7");
  EXPECT_FALSE(display->GetChanceFlg());
}

}  // namespace
}  // namespace velmora
