/*
 * Builds the services, the window, the renderer, the UI and the engine in the order they depend on
 * each other, then drives them frame by frame. All of them live in one State, which Open fills
 * step by step and hands over only when complete. HandleEvents passes window events to the
 * engine's input and the UI; Frame steps the engine, follows scene changes and draws. Either one,
 * before it returns false, goes through State::Leave, so progress is flushed before the game ends.
 */
#include "app/WindowedGame.h"

#include <random>

#include "app/Services.h"
#include "bank/StoredKeys.h"
#include "content/GameArt.h"
#include "content/Scenes.h"
#include "i18n/TextTable.h"
#include "i18n/TranslationTitleScene.h"
#include "platform/Ads.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/UiInput.h"
#include "platform/gl/Renderer.h"
#include "platform/headless/MemoryStore.h"
#include "platform/headless/RecordingAudio.h"
#include "platform/openal/OpenAlAudio.h"
#include "platform/sdl/Window.h"
#include "platform/sqlite/SqliteStore.h"
#include "platform/ui/TextMask.h"
#include "platform/ui/UiRenderer.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebApp.h"
#include "platform/web/WebPage.h"
#else
#include "platform/sdl/DesktopApp.h"
#endif

namespace velmora {

namespace {

#ifdef __EMSCRIPTEN__
using GameApp = WebApp;
#else
using GameApp = DesktopApp;
#endif

}  // namespace

std::set<char32_t> GameCharacters(const std::function<void(Engine&)>& inRegisterScenes,
                                  const std::vector<std::string>& inScenes) {
  std::set<char32_t> characters;
  // Language numbers start at 1; all visits add to the same set, so a character shared by several
  // languages is kept once.
  for (int number = 1; number <= i18n::kLanguageCount; ++number)
    VisitScenes(inRegisterScenes, inScenes, number,
                [&](const Scene& inScene) { CollectCharacters(inScene, characters); });
  return characters;
}

// The order of the members matters. They are destroyed in reverse, so when Open gives up halfway,
// the engine, UI, renderer and window still go in that order and the log goes last, although no
// WindowedGame exists to run its destructor.
struct WindowedGame::State {
  Log log;
  std::unique_ptr<SeededRandom> random;
  std::unique_ptr<KeyValueStore> store;
  GameApp app;
  std::unique_ptr<AudioOutput> audio;
  HouseBannerService banners;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<UiRenderer> ui;
  UiInput input;
  std::unique_ptr<Engine> engine;
  // Borrowed from the engine; Frame compares it with the engine's current scene to notice a
  // change.
  Scene* scene = nullptr;

  // The scene is told first, so that what it writes to the store is part of the flush.
  void Leave() {
    engine->NotifyAppLeave();
    store->Flush();
  }
};

std::unique_ptr<WindowedGame> WindowedGame::Open(const WindowedGameDef& inDef, std::string& outError) {
  auto state = std::make_unique<State>();
  if (inDef.logSink) state->log.SetSink(inDef.logSink);
  // A seed other than 0 makes the random sequence repeatable.
  state->random = std::make_unique<SeededRandom>(inDef.seed != 0 ? inDef.seed : std::random_device()());
  if (inDef.persistent)
    state->store = OpenProgressStore(ResolveDataDir(inDef.dataDir), state->log);
  else
    state->store = std::make_unique<MemoryStore>();
  if (!state->store) return nullptr;  // another copy uses the folder, and the store has said so
#ifdef __EMSCRIPTEN__
  // The wrapper takes over the store just checked, so the engine below works through it.
  if (inDef.persistent) state->store = SyncedToPageStorage(std::move(state->store));
#endif

  // The window first: without a display nothing else is worth starting.
  WindowDef window;
  window.width = inDef.width;
  window.height = inDef.height;
  window.hidden = inDef.hidden;
  window.vsync = inDef.vsync;
  state->window = Window::Open(window, outError);
  if (!state->window) return nullptr;
  if (inDef.sound)
    state->audio = MakeOpenAlOutput(state->log);
  else
    state->audio = std::make_unique<RecordingAudio>();

  // The same function fills the engines of the character scan and the engine that plays, so the
  // fonts are prepared from scenes registered in the same way.
  const std::function<void(Engine&)> registerScenes =
      inDef.registerScenes ? inDef.registerScenes : [](Engine& ioEngine) { RegisterGameScenes(ioEngine); };
  const std::set<char32_t> characters = GameCharacters(registerScenes, inDef.textScenes);
  // The art is given a font for just these four characters. A plan without parts passes on an
  // empty FontFile instead of reading parts[0].
  const FontPlan symbols = PlanFonts({U'7', U'B', U'A', U'R'}, "DejaVu Sans", true);
  state->renderer = Renderer::Create(
      state->log, MakeGameArt(MakeTextMasker(symbols.parts.empty() ? FontFile{} : symbols.parts[0].file)),
      outError);
  if (!state->renderer) return nullptr;
  // The UI looks up textures through this borrowed pointer, so the renderer must outlive the UI.
  Renderer* renderer = state->renderer.get();
  state->ui = UiRenderer::Create(
      state->log, characters, [renderer](std::string_view inName) { return renderer->TextureOf(inName); },
      outError);
  if (!state->ui) return nullptr;

  // The engine gets plain pointers into State. They stay valid when the unique_ptr is moved at the
  // end, because State itself stays where it is on the heap.
  state->engine = std::make_unique<Engine>(EngineServices{state->store.get(), state->random.get(),
                                                          &state->log, &state->app, state->audio.get(),
                                                          &state->banners, ScenePhysicsFactory()});
  registerScenes(*state->engine);
  // Checked before the language is set, so an unknown scene leaves the stored language alone.
  if (!state->engine->HasScene(inDef.scene)) {
    outError = "unknown scene '" + inDef.scene + "'";
    return nullptr;
  }
  // The stored number and the static one are both set before LoadScene, so they agree by the time
  // the first scene is created.
  if (inDef.language != 0) {
    state->store->SetInt(key::kLanguageNum, inDef.language);
    TranslationTitleScene::languageNum = inDef.language;
  }
  state->engine->LoadScene(inDef.scene);
  // Set here so that Draw works before the first Frame.
  state->scene = state->engine->GetScene();
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<WindowedGame>(new WindowedGame(std::move(state)));
}

WindowedGame::WindowedGame(std::unique_ptr<State> inState) : mState(std::move(inState)) {}

WindowedGame::~WindowedGame() {
  // The scene goes before the services its components use, the UI and renderer before the window's context.
  mState->engine.reset();
  mState->ui.reset();
  mState->renderer.reset();
}

bool WindowedGame::HandleEvents() {
  State& s = *mState;
  // The phone's screen is the picture, not the bars beside it: the game sees touches on the picture only.
  const CanvasFit fit = FitCanvas(s.window->GetWidth(), s.window->GetHeight());
  // Set before Poll on every call, as the window's size may have changed since the last one.
  s.window->SetScreenArea({fit.left, fit.top}, {kCanvasWidth * fit.scale, kCanvasHeight * fit.scale});
  InputState& input = s.engine->GetInput();
  const WindowEvents events = s.window->Poll(input);
  Scene& scene = *s.engine->GetScene();
  // Events are replayed in order and by finger, so a press and release that arrive in one poll
  // both reach the UI.
  for (const PointerEvent& pointer : events.pointer) {
    const Vec2 point = ScreenToCanvas(pointer.position, input.screenWidth, input.screenHeight);
    switch (pointer.kind) {
      case PointerEvent::Kind::Down:
        s.input.Press(scene, *s.engine, pointer.fingerId, point);
        break;
      case PointerEvent::Kind::Move:
        s.input.Move(scene, *s.engine, pointer.fingerId, point);
        break;
      case PointerEvent::Kind::Up:
        s.input.Release(scene, *s.engine, pointer.fingerId, point);
        break;
    }
  }
  // Saving comes after the pointer events, so it includes what they changed. Going to the
  // background saves too, but returns true and the game goes on.
  if (events.leaving || events.quit) s.Leave();
  return !events.quit;
}

bool WindowedGame::Frame(float inFrameTime, bool inPresent) {
  State& s = *mState;
  s.engine->StepFrame(inFrameTime);
  // StepFrame may have changed the scene. The pointer is renewed before Draw uses it, and the UI
  // input is reset so that no press carries over into the new scene.
  if (s.engine->GetScene() != s.scene) {
    s.scene = s.engine->GetScene();
    s.input.Reset();
  }
  Draw(inPresent);
  if (s.app.IsQuitRequested()) {
    s.Leave();
    return false;
  }
  return true;
}

void WindowedGame::Leave() {
  mState->Leave();
}

void WindowedGame::PressBack() {
  mState->engine->GetInput().backKeyDown = true;
}

void WindowedGame::Draw(bool inPresent) {
  State& s = *mState;
  s.renderer->BeginFrame(s.window->GetDrawableWidth(), s.window->GetDrawableHeight());
  s.renderer->DrawScene(*s.scene, s.engine->GetRunningTime());
  // Drawn after the scene so that it lies on top, and with the renderer's fit so that both cover
  // the same picture.
  s.ui->Draw(*s.scene, s.input, s.banners.GetBanners(), s.renderer->GetFit());
  if (inPresent) {
    s.renderer->Present();
    s.window->SwapBuffers();
  } else {
    s.renderer->Flush();
  }
}

void WindowedGame::Tap(Vec2 inWindowPoint) {
  mState->window->PostTap(inWindowPoint);
}

std::vector<uint8_t> WindowedGame::ReadPixels(int& outWidth, int& outHeight) const {
  // The size is that of the fitted picture, not of the whole drawable.
  const CanvasFit fit = mState->renderer->GetFit();
  outWidth = fit.width;
  outHeight = fit.height;
  return mState->renderer->ReadPixels();
}

bool WindowedGame::ProjectToWindow(Vec3 inWorld, Vec2& outWindowPoint) const {
  Vec2 pixel;
  if (!mState->renderer->Project(inWorld, pixel)) return false;
  // Project answers in drawable pixels, while taps use window points. With a window 540 points
  // wide and a drawable of 1080 pixels the factor is 0.5, so pixel (600, 400) becomes point (300,
  // 200). The max keeps a drawable of width 0 from dividing by zero.
  const float toPoints = static_cast<float>(mState->window->GetWidth()) /
                         static_cast<float>(std::max(mState->window->GetDrawableWidth(), 1));
  outWindowPoint = pixel * toPoints;
  return true;
}

Engine& WindowedGame::GetEngine() {
  return *mState->engine;
}

Renderer& WindowedGame::GetRenderer() {
  return *mState->renderer;
}

UiRenderer& WindowedGame::GetUi() {
  return *mState->ui;
}

Window& WindowedGame::GetWindow() {
  return *mState->window;
}

}  // namespace velmora
