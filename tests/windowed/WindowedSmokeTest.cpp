#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "app/WindowedGame.h"
#include "cabinet/LEDControll.h"
#include "content/CabinetLayout.h"
#include "content/Meshes.h"
#include "lottery/GameController.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/gl/Renderer.h"
#include "platform/sdl/Window.h"
#include "platform/ui/UiRenderer.h"

namespace velmora {
namespace {

constexpr float kFrame = kFrameTime;

/// The game in a hidden window on the display the tests run under (Xvfb with Mesa in CI); null, and the test
/// skipped, only when no display can be opened at all.
std::unique_ptr<WindowedGame> OpenGame(WindowedGameDef inDef, std::vector<std::string>* outLog = nullptr) {
  inDef.hidden = true;
  inDef.vsync = false;
  inDef.sound = false;
  inDef.persistent = false;
  inDef.seed = 7;
  if (outLog != nullptr) inDef.logSink = [outLog](std::string_view inLine) { outLog->emplace_back(inLine); };
  std::string error;
  std::unique_ptr<WindowedGame> game = WindowedGame::Open(inDef, error);
  if (!game && error.starts_with("cannot open a display")) return nullptr;
  EXPECT_NE(game, nullptr) << error;
  return game;
}

#define OPEN_OR_SKIP(game, def, log)                       \
  std::unique_ptr<WindowedGame> game = OpenGame(def, log); \
  if (!game && ::testing::Test::HasFailure()) return;      \
  if (!game) GTEST_SKIP() << "no display (run under Xvfb: xvfb-run -a ctest ...)";

void RunFrames(WindowedGame& ioGame, int inFrames) {
  for (int i = 0; i < inFrames; ++i) {
    ioGame.HandleEvents();
    ioGame.Frame(kFrame, false);
  }
}

/// The last frame's pixels, read once, and the RGB of window points in it.
class Snapshot {
 public:
  explicit Snapshot(WindowedGame& ioGame) : mPixels(ioGame.ReadPixels(mWidth, mHeight)) {}
  glm::ivec3 At(Vec2 inWindowPoint) const {
    const int x = std::clamp(static_cast<int>(inWindowPoint.x), 0, mWidth - 1);
    const int y = std::clamp(static_cast<int>(inWindowPoint.y), 0, mHeight - 1);
    const uint8_t* p = &mPixels[static_cast<size_t>((y * mWidth + x) * 4)];
    return {p[0], p[1], p[2]};
  }
  const std::vector<uint8_t>& Pixels() const { return mPixels; }

 private:
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint8_t> mPixels;
};

/// How many of the world points look different when the object is hidden for a frame: what of it is seen.
int VisiblePoints(WindowedGame& ioGame, Object& ioObject, const std::vector<Vec3>& inPoints) {
  std::vector<Vec2> places;
  for (const Vec3& point : inPoints) {
    Vec2 place;
    if (ioGame.ProjectToWindow(point, place)) places.push_back(place);
  }
  const Snapshot shown(ioGame);
  ioObject.SetActive(false);
  ioGame.Frame(0.0f, false);
  const Snapshot hidden(ioGame);
  int differ = 0;
  for (const Vec2& place : places) {
    const glm::ivec3 d = glm::abs(hidden.At(place) - shown.At(place));
    if (d.x + d.y + d.z > 24) ++differ;
  }
  ioObject.SetActive(true);
  ioGame.Frame(0.0f, false);
  return differ;
}

Object* TextShowing(Scene& inScene, const std::string& inText) {
  Object* found = nullptr;
  inScene.ForEachObject([&](Object& object) {
    if (found == nullptr && object.GetUi() != nullptr && object.GetUi()->text == inText && object.IsActive())
      found = &object;
  });
  return found;
}

Vec2 CanvasToWindow(WindowedGame& ioGame, Vec2 inCanvas) {
  return FitCanvas(ioGame.GetWindow().GetWidth(), ioGame.GetWindow().GetHeight()).ToPixels(inCanvas);
}

std::set<const Object*> Coins(Scene& inScene) {
  std::set<const Object*> coins;
  inScene.ForEachObject([&](const Object& object) {
    if (object.GetTag() == "Coin" && !object.IsDestroyed()) coins.insert(&object);
  });
  return coins;
}

/// The coins on the field by handle: unlike an address, a handle is never the same for a later object.
std::set<std::pair<uint32_t, uint32_t>> CoinHandles(Scene& inScene) {
  std::set<std::pair<uint32_t, uint32_t>> handles;
  for (const Object* coin : Coins(inScene))
    handles.insert({coin->GetHandle().index, coin->GetHandle().generation});
  return handles;
}

/// Coins on the field that were not among those before. The field starts with its pile, and coins of it may
/// fall into the pocket meanwhile, so a touch shows as a coin that is new, not as one more coin.
std::vector<Object*> NewCoins(Scene& inScene, const std::set<std::pair<uint32_t, uint32_t>>& inBefore) {
  std::vector<Object*> made;
  for (const Object* coin : Coins(inScene)) {
    if (!inBefore.contains({coin->GetHandle().index, coin->GetHandle().generation}))
      made.push_back(const_cast<Object*>(coin));
  }
  return made;
}

// The player's first minute: the title shows its 3D characters and its captions, the play caption leads to
// the game, and a touch on the playfield drops a coin that the next frames draw.
TEST(WindowedSmokeTest, TitleThenPlayThenACoin) {
  WindowedGameDef def;
  def.language = 1;
  std::vector<std::string> log;
  OPEN_OR_SKIP(game, def, &log);
  RunFrames(*game, 150);

  const Snapshot first(*game);
  const std::vector<uint8_t>& pixels = first.Pixels();
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4 * 7)
    colours.insert(static_cast<uint32_t>(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]));
  EXPECT_GT(colours.size(), 200u) << "the title frame is blank";

  Scene& title = *game->GetEngine().GetScene();
  ASSERT_EQ(title.GetName(), "TitleScene");
  Object* word = title.Find("title1");
  ASSERT_NE(word, nullptr);
  std::vector<Vec3> letters;
  for (const Object* letter : word->GetChildren()) {
    for (const Object* piece : letter->GetChildren())
      letters.push_back(piece->GetWorldPosition());
  }
  ASSERT_FALSE(letters.empty());
  EXPECT_GT(VisiblePoints(*game, *word, letters), static_cast<int>(letters.size()) / 2)
      << "the title's characters are hidden";
  EXPECT_TRUE(game->GetUi().GetMissing().empty());

  Object* play = TextShowing(title, "Play");
  ASSERT_NE(play, nullptr) << "no play caption";
  const UiRect& rect = play->GetUi()->rect;
  game->Tap(CanvasToWindow(*game, {rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f}));
  for (int i = 0; i < 600 && game->GetEngine().GetScene()->GetName() != "GameScene"; ++i)
    RunFrames(*game, 1);
  ASSERT_EQ(game->GetEngine().GetScene()->GetName(), "GameScene");
  RunFrames(*game, 60);

  // A place on the playfield that no control covers.
  Scene& scene = *game->GetEngine().GetScene();
  Vec2 field = CanvasToWindow(*game, {270.0f, 560.0f});
  InputState probe;
  probe.screenWidth = game->GetWindow().GetWidth();
  probe.screenHeight = game->GetWindow().GetHeight();
  probe.Tap(field);
  ASSERT_FALSE(IsPointerOverUi(scene, probe, 0)) << "the test's touch lands on a control";
  const auto before = CoinHandles(scene);
  game->Tap(field);
  RunFrames(*game, 20);
  const std::vector<Object*> made = NewCoins(scene, before);
  ASSERT_EQ(made.size(), 1u) << "one touch, one coin";
  EXPECT_EQ(game->GetRenderer().CountDrawn(mesh::kCoin), static_cast<int>(Coins(scene).size()))
      << "every coin, the new one too, is drawn";
  Object* coin = made.front();
  const Vec3 centre = coin->GetWorldPosition();
  EXPECT_GE(VisiblePoints(*game, *coin,
                          {centre, centre + Vec3(0.12f, 0.0f, 0.0f), centre - Vec3(0.12f, 0.0f, 0.0f)}),
            2)
      << "the new coin is not to be seen";
  for (const std::string& line : log)
    EXPECT_EQ(line.find("renderer: no "), std::string::npos) << line;
}

// A window of another shape shows the whole canvas scaled into its middle, with black bars beside it, and
// a tap lands on the canvas where it is drawn.
TEST(WindowedSmokeTest, OtherWindowShapesAreLetterboxed) {
  WindowedGameDef def;
  def.language = 1;
  def.width = 900;
  def.height = 640;
  OPEN_OR_SKIP(game, def, nullptr);
  RunFrames(*game, 30);
  const CanvasFit fit = FitCanvas(900, 640);
  ASSERT_GT(fit.left, 100.0f);
  const Snapshot frame(*game);
  EXPECT_EQ(frame.At({fit.left * 0.5f, 320.0f}), glm::ivec3(0));
  EXPECT_EQ(frame.At({900.0f - fit.left * 0.5f, 320.0f}), glm::ivec3(0));
  EXPECT_NE(frame.At({450.0f, 320.0f}), glm::ivec3(0));
  Object* play = TextShowing(*game->GetEngine().GetScene(), "Play");
  ASSERT_NE(play, nullptr);
  const UiRect& rect = play->GetUi()->rect;
  game->Tap(fit.ToPixels({rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f}));
  for (int i = 0; i < 600 && game->GetEngine().GetScene()->GetName() != "GameScene"; ++i)
    RunFrames(*game, 1);
  ASSERT_EQ(game->GetEngine().GetScene()->GetName(), "GameScene");
  RunFrames(*game, 60);

  // The bars are no part of the phone's screen: a tap there drops nothing; on the picture it drops a coin.
  Scene& scene = *game->GetEngine().GetScene();
  const auto before = CoinHandles(scene);
  game->Tap({fit.left * 0.5f, fit.ToPixels({0.0f, 560.0f}).y});
  RunFrames(*game, 5);
  EXPECT_EQ(NewCoins(scene, before).size(), 0u);
  game->Tap(fit.ToPixels({270.0f, 560.0f}));
  RunFrames(*game, 5);
  EXPECT_EQ(NewCoins(scene, before).size(), 1u);
}

/// A camera and a field of coins: what the draw-call count must not depend on.
void CoinField(Scene& ioScene, int inCount) {
  Object& camera = ioScene.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.SetLocalPosition({0.0f, 3.0f, -12.5f});
  const MaterialRef gold = MakeMaterial({1.0f, 0.8f, 0.3f, 1.0f});
  for (int i = 0; i < inCount; ++i) {
    Object& coin = ioScene.CreateObject("Coin");
    coin.SetLocalPosition({static_cast<float>(i % 20) * 0.4f - 4.0f, static_cast<float>(i / 200) * 0.1f,
                           static_cast<float>((i / 20) % 10) * 0.5f - 2.0f});
    coin.SetRenderable(mesh::kCoin, gold);
  }
  Object& gem = ioScene.CreateObject("Gem");
  gem.SetRenderable(mesh::kGem, MakeMaterial({0.2f, 0.9f, 0.3f, 1.0f}));
}

TEST(WindowedSmokeTest, DrawCallsDoNotGrowWithThePieces) {
  WindowedGameDef def;
  def.scene = "Field100";
  def.registerScenes = [](Engine& ioEngine) {
    ioEngine.RegisterScene("Field100", [](Scene& ioScene) { CoinField(ioScene, 100); });
    ioEngine.RegisterScene("Field1000", [](Scene& ioScene) { CoinField(ioScene, 1000); });
  };
  def.textScenes = {"Field100"};
  OPEN_OR_SKIP(game, def, nullptr);
  RunFrames(*game, 2);
  const RenderStats few = game->GetRenderer().GetStats();
  EXPECT_EQ(game->GetRenderer().CountDrawn(mesh::kCoin), 100);
  game->GetEngine().LoadScene("Field1000");
  RunFrames(*game, 2);
  const RenderStats many = game->GetRenderer().GetStats();
  EXPECT_EQ(game->GetRenderer().CountDrawn(mesh::kCoin), 1000);
  EXPECT_EQ(many.instances, 1001);
  EXPECT_EQ(many.drawCalls, few.drawCalls);
}

/// One finger going down or up at a canvas point, as the system delivers it to the window.
struct Finger {
  bool down;
  SDL_FingerID id;
  Vec2 canvas;
};

void PostFinger(WindowedGame& ioGame, const Finger& inFinger) {
  const Vec2 window = CanvasToWindow(ioGame, inFinger.canvas);
  SDL_Event event{};
  event.type = inFinger.down ? SDL_FINGERDOWN : SDL_FINGERUP;
  event.tfinger.touchId = 1;
  event.tfinger.fingerId = inFinger.id;
  event.tfinger.x = window.x / static_cast<float>(ioGame.GetWindow().GetWidth());
  event.tfinger.y = window.y / static_cast<float>(ioGame.GetWindow().GetHeight());
  SDL_PushEvent(&event);
}

// Phones deliver a quick tap's touch-start and touch-end between two frames; the frame after must still see
// the touch, on the field and on a control alike.
TEST(WindowedSmokeTest, EveryTapCountsWhateverFramesItsEventsFallBetween) {
  WindowedGameDef def;
  def.scene = "GameScene";
  OPEN_OR_SKIP(game, def, nullptr);
  RunFrames(*game, 60);
  Scene& scene = *game->GetEngine().GetScene();
  Object* settingsButton = scene.Find("ConfigButton");
  Object* settingsPanel = scene.Find("ConfigPanel");
  ASSERT_NE(settingsButton, nullptr);
  ASSERT_NE(settingsPanel, nullptr);
  const UiRect& rect = settingsButton->GetUi()->rect;
  const Vec2 button{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
  const Vec2 field{200.0f, 560.0f};
  const Vec2 otherField{340.0f, 560.0f};
  struct Case {
    std::vector<std::vector<Finger>> frames;  ///< the events that arrive before each frame
    int coins;
    bool settingsOpen;
    const char* reason;
  };
  // The settings case comes last: its panel stays open.
  const Case cases[] = {
      {.frames = {{{true, 7, field}, {false, 7, field}}},
       .coins = 1,
       .settingsOpen = false,
       .reason = "down and up between the same two frames"},
      {.frames = {{{true, 7, field}}, {{false, 7, field}}},
       .coins = 1,
       .settingsOpen = false,
       .reason = "down in one frame, up in the next"},
      {.frames = {{{true, 7, field}}, {}, {}, {{false, 7, field}}},
       .coins = 1,
       .settingsOpen = false,
       .reason = "held across frames"},
      {.frames = {{{true, 7, field}, {true, 8, otherField}, {false, 7, field}, {false, 8, otherField}}},
       .coins = 2,
       .settingsOpen = false,
       .reason = "two fingers tapping between the same two frames"},
      {.frames = {{{true, 7, button}, {false, 7, button}}},
       .coins = 0,
       .settingsOpen = true,
       .reason = "a tap on the settings button between two frames"},
  };

  for (const Case& c : cases) {
    ASSERT_FALSE(settingsPanel->IsActive()) << c.reason;
    const auto before = CoinHandles(scene);
    for (const std::vector<Finger>& frame : c.frames) {
      for (const Finger& finger : frame)
        PostFinger(*game, finger);
      RunFrames(*game, 1);
    }
    RunFrames(*game, 10);
    EXPECT_EQ(NewCoins(scene, before).size(), static_cast<size_t>(c.coins)) << c.reason;
    EXPECT_EQ(settingsPanel->IsActive(), c.settingsOpen) << c.reason;
  }
}

struct LampEffectCase {
  const char* name;
  int lamp;  ///< 0..9 the reservation lamps, 10 the now-lamp place between the now lamps
  bool star;
  const char* reason;
};

const LampEffectCase kLampEffects[] = {
    {.name = "red", .lamp = 3, .star = false, .reason = "a red reservation lamp's burst"},
    {.name = "star", .lamp = 10, .star = true, .reason = "a rainbow now lamp's stars over the reel window"},
};

/// Whether a pixel shows the effect's colour: red bursts are red, stars yellow to orange, both bright.
bool ShowsEffectColour(glm::ivec3 inPixel, bool inStar) {
  if (inStar) return inPixel.r > 180 && inPixel.g > 110 && inPixel.b < inPixel.g - 50;
  return inPixel.r > 200 && inPixel.g < inPixel.r - 90 && inPixel.b < inPixel.r - 90;
}

// Fired, a lamp effect shows its colour at its lamp, over an area a player notices at phone size: a tenth of
// a second in, the lamp's place and the points 8 canvas pixels around it wear the effect's colour.
TEST(WindowedSmokeTest, LampEffectsShowTheirColourAtTheirLamp) {
  WindowedGameDef def;
  def.scene = "GameScene";
  def.language = 1;
  OPEN_OR_SKIP(game, def, nullptr);
  RunFrames(*game, 30);
  Scene& scene = *game->GetEngine().GetScene();
  Object* controller = scene.Find("GameController");
  ASSERT_NE(controller, nullptr);
  GameController& lottery = *controller->GetComponent<GameController>();
  LEDControll& leds = *controller->GetComponent<LEDControll>();
  const float scale = game->GetRenderer().GetFit().scale;
  for (const LampEffectCase& c : kLampEffects) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.reason);
    if (c.star)
      lottery.OnStarSeParticle(c.lamp);
    else
      lottery.OnRedSeParticle(c.lamp);
    RunFrames(*game, 6);
    Vec2 lamp;
    ASSERT_TRUE(game->ProjectToWindow(controller->GetWorldPosition() + leds.GetLEDPosition(c.lamp), lamp));
    const Snapshot frame(*game);
    const float r = 8.0f * scale;
    for (Vec2 offset : {Vec2(0.0f), Vec2(r, 0.0f), Vec2(-r, 0.0f), Vec2(0.0f, r), Vec2(0.0f, -r)}) {
      const glm::ivec3 pixel = frame.At(lamp + offset);
      EXPECT_TRUE(ShowsEffectColour(pixel, c.star))
          << "at " << offset.x << ", " << offset.y << ": " << pixel.r << " " << pixel.g << " " << pixel.b;
    }
    RunFrames(*game, 120);
  }
}

// At phone size the reel window reads: each reel lamp is at least 10 canvas pixels across, and the drums
// show nothing of their strips above or below the window's three rows.
TEST(WindowedSmokeTest, ReelWindowShowsThreeRowsAndLampsAPlayerCanSee) {
  WindowedGameDef def;
  def.scene = "GameScene";
  def.language = 1;
  OPEN_OR_SKIP(game, def, nullptr);
  RunFrames(*game, 30);
  LEDControll& leds = *game->GetEngine().GetScene()->Find("GameController")->GetComponent<LEDControll>();
  const float scale = game->GetRenderer().GetFit().scale;
  for (const Object* lamp : leds.reelLEDObj) {
    const Vec3 at = lamp->GetWorldPosition();
    const Vec3 half{0.5f * lamp->GetLocalScale().x, 0.0f, 0.0f};
    Vec2 left;
    Vec2 right;
    ASSERT_TRUE(game->ProjectToWindow(at - half, left) && game->ProjectToWindow(at + half, right));
    EXPECT_GE(glm::length(right - left) / scale, 10.0f) << lamp->GetName();
  }
  const Snapshot frame(*game);
  for (float x : cabinet::kReelX) {
    for (float y : {cabinet::kReelWindowTop + 0.15f, cabinet::kReelWindowBottom - 0.15f}) {
      Vec2 place;
      ASSERT_TRUE(game->ProjectToWindow({x, y, cabinet::kReelFaceZ}, place));
      const glm::ivec3 pixel = frame.At(place);
      EXPECT_LT(pixel.r + pixel.g + pixel.b, 300) << "the strip shows at " << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace velmora
