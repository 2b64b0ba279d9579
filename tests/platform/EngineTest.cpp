/*
 * Checks the order in which a scene creates, steps, schedules and destroys its objects. Each test
 * fills a scene in the callback given to run.Load and, where time matters, advances it by whole
 * frames with run.Step. Recorder components append to the fixture's one journal, so its sequence
 * of strings is the order observed across objects. Other tests keep a handle and resolve it again
 * later, to see exactly when an object stops existing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace velmora {
namespace {

// Writes what the engine asked of it into a shared journal, so order across components can be checked.
class Recorder : public Component {
 public:
  // The journal is held by reference and must outlive the component, while the name is the
  // component's own copy.
  Recorder(std::vector<std::string>& ioJournal, std::string inName)
      : mJournal(ioJournal), mName(std::move(inName)) {
    // The lambda reads frame when the operation runs, not when it is registered, so the number
    // after @ tells how many frame steps the component had begun by then.
    RegisterOperation("Ping", [this] { mJournal.push_back(mName + ".Ping@" + std::to_string(frame)); });
  }
  void OnFirstCreate() override { mJournal.push_back(mName + ".first"); }
  void OnCreate() override { mJournal.push_back(mName + ".create"); }
  void OnFrame() override {
    // Counted before the entry is written, so an operation that runs later in the same frame
    // already sees this frame included.
    ++frame;
    mJournal.push_back(mName + ".frame");
  }
  void OnTriggerEnter(Object& inOther) override { mJournal.push_back(mName + ".enter:" + inOther.GetTag()); }
  void OnTriggerLeave(Object& inOther) override { mJournal.push_back(mName + ".leave:" + inOther.GetTag()); }
  void OnCollision(Object& inOther) override { mJournal.push_back(mName + ".hit:" + inOther.GetTag()); }
  using Component::Schedule;
  int frame = 0;

 private:
  std::vector<std::string>& mJournal;
  std::string mName;
};

// Has no per-frame step: it must never join the frame loop.
class Passive : public Component {
 public:
  void OnCreate() override { created = true; }
  bool created = false;
};

// Members are destroyed in reverse order, so the journal goes before the engine and its scene. A
// component must therefore not write to the journal from its destructor.
class EngineTest : public ::testing::Test {
 protected:
  test::TestEngine run;
  std::vector<std::string> journal;
};

TEST_F(EngineTest, FirstCreationPassRunsForEveryComponentBeforeTheSecond) {
  run.Load("S", [&](Scene& scene) {
    scene.CreateObject("a").AddComponent<Recorder>(journal, "a");
    scene.CreateObject("b").AddComponent<Recorder>(journal, "b");
  });
  // Creation makes two passes over the scene instead of finishing one object at a time, so a
  // component can rely in OnCreate on every OnFirstCreate of the loaded scene having run.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.first", "b.first", "a.create", "b.create"}));
  run.Step();
  // Components step in the order their objects were created, so b writes the last entry of the
  // frame.
  EXPECT_EQ(journal.back(), "b.frame");
}

TEST_F(EngineTest, OnlyComponentsWithAFrameStepJoinTheLoopAndInactiveObjectsSkipIt) {
  Recorder* hidden = nullptr;
  Passive* passive = nullptr;
  run.Load("S", [&](Scene& scene) {
    Object& parent = scene.CreateObject("parent");
    hidden = &scene.CreateObject("child", &parent).AddComponent<Recorder>(journal, "child");
    passive = &scene.CreateObject("p").AddComponent<Passive>();
    // Only the parent is switched off; the child's own flag is untouched, so the child must be
    // skipped because of its parent.
    parent.SetActive(false);
  });
  run.Step(3);
  EXPECT_TRUE(passive->created);
  EXPECT_EQ(hidden->frame, 0);
  // Switching the parent back on is enough for the child to step, and the three skipped frames are
  // not made up: the count goes from 0 to 1.
  hidden->GetObject().GetParent()->SetActive(true);
  run.Step();
  EXPECT_EQ(hidden->frame, 1);
}

TEST_F(EngineTest, ScheduledOperationFiresOnceOnTheFirstFrameAtOrAfterItsTime) {
  Recorder* recorder = nullptr;
  run.Load("S",
           [&](Scene& scene) { recorder = &scene.CreateObject("a").AddComponent<Recorder>(journal, "a"); });
  recorder->Schedule("Ping", 0.5f);  // frame k starts at k/60 s: 0.5 s is the start of frame 30
  // Runs frames 0 to 39, so the nine frames after frame 30 would show a second firing.
  run.Step(40);
  std::vector<std::string> pings;
  for (const std::string& line : journal) {
    if (line.find("Ping") != std::string::npos) pings.push_back(line);
  }
  // The frame step runs before scheduled operations, so frame 31 of the component has begun.
  EXPECT_EQ(pings, (std::vector<std::string>{"a.Ping@31"}));
}

TEST_F(EngineTest, ScheduledOperationOfADestroyedObjectNeverRuns) {
  Recorder* recorder = nullptr;
  run.Load("S",
           [&](Scene& scene) { recorder = &scene.CreateObject("a").AddComponent<Recorder>(journal, "a"); });
  // At 60 frames a second 0.1 s is the start of frame 6, well inside the 20 frames stepped below,
  // so a surviving operation would show up in the journal.
  recorder->Schedule("Ping", 0.1f);
  run.GetScene().Destroy(recorder->GetObject());
  run.Step(20);
  for (const std::string& line : journal)
    EXPECT_EQ(line.find("Ping"), std::string::npos) << line;
}

TEST_F(EngineTest, DestroyedObjectStaysReadableUntilTheEndOfTheFrame) {
  // Declared outside the scene callback because the killer's frame step and the checks after it
  // both use them.
  ObjectHandle handle;
  bool readableDuringFrame = false;
  class Destroyer : public Component {
   public:
    explicit Destroyer(std::function<void()> inFrame) : mFrame(std::move(inFrame)) {}
    void OnFrame() override { mFrame(); }

   private:
    std::function<void()> mFrame;
  };
  run.Load("S", [&](Scene& scene) {
    Object& coin = scene.CreateObject("coin");
    coin.SetTag("Coin");
    handle = coin.GetHandle();
    // This runs in the frame step, after the scene callback has returned, so it works with the
    // test's handle and flag and not with the callback's locals.
    scene.CreateObject("killer").AddComponent<Destroyer>([&] {
      Object* target = run.GetScene().Resolve(handle);
      if (target == nullptr) return;
      run.GetScene().Destroy(*target);
      // Destroy only marks the object: in the same frame the handle still resolves and the tag can
      // be read, while IsDestroyed already answers true.
      readableDuringFrame =
          run.GetScene().Resolve(handle) != nullptr && target->GetTag() == "Coin" && target->IsDestroyed();
    });
  });
  run.Step();
  EXPECT_TRUE(readableDuringFrame);
  EXPECT_EQ(run.GetScene().Resolve(handle), nullptr) << "a stale handle must not resolve";
  Object& reused = run.GetScene().CreateObject("new");
  // The new object takes the freed slot, so both handles share an index. The index alone does not
  // identify an object, and the old handle must still fail to resolve.
  EXPECT_EQ(reused.GetHandle().index, handle.index);
  EXPECT_EQ(run.GetScene().Resolve(handle), nullptr) << "a reused slot must not revive the old handle";
}

TEST_F(EngineTest, DelayedDestroyTakesEffectAtTheEndOfTheFrameItsTimeComes) {
  ObjectHandle handle;
  run.Load("S", [&](Scene& scene) { handle = scene.CreateObject("effect").GetHandle(); });
  // No frame has run yet, so the delay counts from time 0 and ends at the start of frame 60.
  run.GetScene().Destroy(*run.GetScene().Resolve(handle), 1.0f);
  run.Step(60);  // frames 0..59 start before 1 s
  EXPECT_NE(run.GetScene().Resolve(handle), nullptr);
  // This is the 61st step, frame 60, which starts at 1 s; the object is gone once that frame has
  // ended.
  run.Step();
  EXPECT_EQ(run.GetScene().Resolve(handle), nullptr);
}

TEST_F(EngineTest, DestroyingAParentTakesItsChildren) {
  ObjectHandle child;
  run.Load("S", [&](Scene& scene) {
    Object& parent = scene.CreateObject("parent");
    child = scene.CreateObject("child", &parent).GetHandle();
  });
  // Only the parent is named for destruction. After one frame the child's handle must fail too,
  // and the object count of 0 shows that neither is left behind.
  run.GetScene().Destroy(*run.GetScene().Find("parent"));
  run.Step();
  EXPECT_EQ(run.GetScene().Resolve(child), nullptr);
  EXPECT_EQ(run.GetScene().GetObjectCount(), 0u);
}

TEST_F(EngineTest, SceneLoadReplacesTheObjectsAtTheEndOfTheFrame) {
  // This only stores the builder. It runs at the swap, which is why b's entries follow a.frame in
  // the journal.
  run.engine->RegisterScene(
      "Second", [&](Scene& scene) { scene.CreateObject("b").AddComponent<Recorder>(journal, "b"); });
  // The loader dies with its scene, so it reports into a string the test owns.
  class Loader : public Component {
   public:
    explicit Loader(std::string& outScene) : mScene(outScene) {}
    void OnFrame() override {
      GetEngine().LoadScene("Second");
      // Read after the request in the same call, so the name shows whether LoadScene swapped at
      // once or waited.
      mScene = GetScene().GetName();
    }

   private:
    std::string& mScene;
  };
  std::string sceneDuringFrame;
  run.Load("First", [&](Scene& scene) {
    // The loader is created before a and so steps first; a.frame in the journal then proves that
    // the rest of the frame still ran after the request.
    scene.CreateObject("loader").AddComponent<Loader>(sceneDuringFrame);
    scene.CreateObject("a").AddComponent<Recorder>(journal, "a");
  });
  run.Step();
  EXPECT_EQ(sceneDuringFrame, "First") << "the load waits for the end of the frame";
  EXPECT_EQ(run.GetScene().GetName(), "Second");
  EXPECT_EQ(run.GetScene().Find("a"), nullptr);
  // The first scene's components all ran their frame before the swap; the new scene is created, not yet
  // stepped.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.first", "a.create", "a.frame", "b.first", "b.create"}));
}

TEST_F(EngineTest, InstantiatedTemplateIsCreatedAtOnceAndStepsFromTheNextFrame) {
  const TemplateRef coin = MakeTemplate("Coin", [&](Object& object) {
    object.SetTag("Coin");
    object.AddComponent<Recorder>(journal, "coin");
  });
  run.Load("S", [](Scene&) {});
  Object& made = run.GetScene().Instantiate(*coin, {1.0f, 2.0f, 3.0f}, kIdentityRotation);
  // Both creation passes are over when Instantiate returns, and there is no frame entry until the
  // next step.
  EXPECT_EQ(journal, (std::vector<std::string>{"coin.first", "coin.create"}));
  EXPECT_EQ(made.GetWorldPosition(), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(made.GetTag(), "Coin");
  run.Step();
  EXPECT_EQ(journal.back(), "coin.frame");
}

TEST_F(EngineTest, ContactsReachBothObjectsWithTheOtherObjectsTag) {
  ObjectHandle hole, coin;
  run.Load("S", [&](Scene& scene) {
    Object& h = scene.CreateObject("hole");
    h.SetTag("Hole");
    h.AddComponent<Recorder>(journal, "hole");
    hole = h.GetHandle();
    Object& c = scene.CreateObject("coin");
    c.SetTag("Coin");
    coin = c.GetHandle();
  });
  // Drops the creation entries, so that only the contacts are compared.
  journal.clear();
  run.GetScene().DispatchContact({ContactEvent::Kind::TriggerEnter, hole, coin});
  run.GetScene().DispatchContact({ContactEvent::Kind::TriggerLeave, hole, coin});
  // The hole comes second here and first in the two events above, yet it is told of the coin each
  // time: the place in the event does not decide who hears of it. The coin has no component, so it
  // adds no entry.
  run.GetScene().DispatchContact({ContactEvent::Kind::Collision, coin, hole});
  EXPECT_EQ(journal, (std::vector<std::string>{"hole.enter:Coin", "hole.leave:Coin", "hole.hit:Coin"}));
}

TEST_F(EngineTest, ControlActionRunsItsOperationAtTheStartOfTheNextFrame) {
  Recorder* recorder = nullptr;
  run.Load("S",
           [&](Scene& scene) { recorder = &scene.CreateObject("a").AddComponent<Recorder>(journal, "a"); });
  run.engine->QueueAction(Bind(*recorder, "Ping"));
  run.Step();
  // The operation ran before the component's first frame step, so the counter still reads 0. The
  // journal is a.first, a.create, a.Ping@0, a.frame, which puts it second from the end.
  EXPECT_EQ(journal[journal.size() - 2], "a.Ping@0");
  EXPECT_EQ(journal.back(), "a.frame");
}

TEST_F(EngineTest, WorldTransformFollowsTheParent) {
  run.Load("S", [](Scene& scene) {
    Object& parent = scene.CreateObject("parent");
    parent.SetLocalPosition({1.0f, 0.0f, 0.0f});
    parent.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0.0f, 1.0f, 0.0f)));
    Object& child = scene.CreateObject("child", &parent);
    child.SetLocalPosition({0.0f, 0.0f, 2.0f});
  });
  Object& child = *run.GetScene().Find("child");
  const Vec3 world = child.GetWorldPosition();
  // A quarter turn about y carries the child's offset (0, 0, 2) to (2, 0, 0), and the parent's
  // position adds 1, giving x = 3 and z = 0. By the same turn the forward direction, +z, becomes
  // +x.
  EXPECT_NEAR(world.x, 3.0f, 1e-5f);
  EXPECT_NEAR(world.z, 0.0f, 1e-5f);
  EXPECT_NEAR(child.GetForward().x, 1.0f, 1e-5f);
  child.SetWorldPosition({1.0f, 5.0f, 0.0f});
  // The setter has to undo the parent: (1, 5, 0) less (1, 0, 0) is (0, 5, 0), and turning back
  // about y leaves the 5 where it is.
  EXPECT_NEAR(child.GetLocalPosition().y, 5.0f, 1e-5f);
  EXPECT_NEAR(child.GetWorldPosition().x, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace velmora
