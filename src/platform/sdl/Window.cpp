#include "platform/sdl/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Input.h"

namespace velmora {

/// The part of the window that plays the phone's screen, for one poll.
struct ScreenArea {
  Vec2 topLeft{0.0f, 0.0f};
  Vec2 size{0.0f, 0.0f};
  Vec2 windowSize{0.0f, 0.0f};

  Vec2 FromWindow(float inX, float inY) const { return Vec2(inX, inY) - topLeft; }
  bool Contains(Vec2 inPoint) const {
    return inPoint.x >= 0.0f && inPoint.y >= 0.0f && inPoint.x <= size.x && inPoint.y <= size.y;
  }
};

struct Window::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool mouseHeld = false;
  bool areaSet = false;
  Vec2 areaTopLeft{0.0f, 0.0f};
  Vec2 areaSize{0.0f, 0.0f};
  std::map<SDL_FingerID, int> fingers;  ///< SDL's finger ids to ours (1, 2, ...)

  ScreenArea Area(int inWindowWidth, int inWindowHeight) const;
  void ReadMouse(const SDL_Event& inEvent, const ScreenArea& inArea, InputState& ioInput,
                 WindowEvents& ioEvents);
  void ReadFinger(const SDL_Event& inEvent, const ScreenArea& inArea, InputState& ioInput,
                  WindowEvents& ioEvents);
};

namespace {

int FreeFingerId(const std::map<SDL_FingerID, int>& inFingers) {
  int id = 1;
  while (
      std::any_of(inFingers.begin(), inFingers.end(), [&](const auto& entry) { return entry.second == id; }))
    ++id;
  return id;
}

void ReadAppEvent(const SDL_Event& inEvent, WindowEvents& ioEvents) {
  if (inEvent.type != SDL_APP_WILLENTERBACKGROUND) ioEvents.quit = true;
  if (inEvent.type != SDL_QUIT) ioEvents.leaving = true;
}

void ReadKey(const SDL_Event& inEvent, InputState& ioInput) {
  const SDL_Keysym& key = inEvent.key.keysym;
  const bool down = inEvent.type == SDL_KEYDOWN;
  if (down && inEvent.key.repeat == 0 && (key.sym == SDLK_ESCAPE || key.scancode == SDL_SCANCODE_AC_BACK))
    ioInput.backKeyDown = true;
  if (key.sym == SDLK_LEFT) ioInput.leftArrowHeld = down;
}

}  // namespace

ScreenArea Window::State::Area(int inWindowWidth, int inWindowHeight) const {
  const Vec2 windowSize(static_cast<float>(inWindowWidth), static_cast<float>(inWindowHeight));
  if (!areaSet) return {Vec2(0.0f), windowSize, windowSize};
  return {areaTopLeft, areaSize, windowSize};
}

void Window::State::ReadMouse(const SDL_Event& inEvent, const ScreenArea& inArea, InputState& ioInput,
                              WindowEvents& ioEvents) {
  // Touches arrive as finger events; SDL's mouse copies of them would count twice.
  const bool motion = inEvent.type == SDL_MOUSEMOTION;
  if ((motion ? inEvent.motion.which : inEvent.button.which) == SDL_TOUCH_MOUSEID) return;
  if (!motion && inEvent.button.button != SDL_BUTTON_LEFT) return;
  const Vec2 position =
      motion ? inArea.FromWindow(static_cast<float>(inEvent.motion.x), static_cast<float>(inEvent.motion.y))
             : inArea.FromWindow(static_cast<float>(inEvent.button.x), static_cast<float>(inEvent.button.y));
  if (inEvent.type == SDL_MOUSEBUTTONDOWN) {
    if (!inArea.Contains(position)) return;
    mouseHeld = true;
    ioInput.PressTouch(0, position);
    ioEvents.pointer.push_back({PointerEvent::Kind::Down, 0, position});
    return;
  }
  if (!mouseHeld) return;
  if (motion) {
    ioInput.MoveTouch(0, position);
    ioEvents.pointer.push_back({PointerEvent::Kind::Move, 0, position});
    return;
  }
  mouseHeld = false;
  ioInput.LiftTouch(0);
  ioEvents.pointer.push_back({PointerEvent::Kind::Up, 0, position});
}

void Window::State::ReadFinger(const SDL_Event& inEvent, const ScreenArea& inArea, InputState& ioInput,
                               WindowEvents& ioEvents) {
  const Vec2 position =
      inArea.FromWindow(inEvent.tfinger.x * inArea.windowSize.x, inEvent.tfinger.y * inArea.windowSize.y);
  if (inEvent.type == SDL_FINGERDOWN) {
    if (!inArea.Contains(position)) return;
    const int id = FreeFingerId(fingers);
    fingers[inEvent.tfinger.fingerId] = id;
    ioInput.PressTouch(id, position);
    ioEvents.pointer.push_back({PointerEvent::Kind::Down, id, position});
    return;
  }
  auto found = fingers.find(inEvent.tfinger.fingerId);
  if (found == fingers.end()) return;
  const int id = found->second;
  if (inEvent.type == SDL_FINGERMOTION) {
    ioInput.MoveTouch(id, position);
    ioEvents.pointer.push_back({PointerEvent::Kind::Move, id, position});
    return;
  }
  fingers.erase(found);
  ioInput.LiftTouch(id);
  ioEvents.pointer.push_back({PointerEvent::Kind::Up, id, position});
}

std::unique_ptr<Window> Window::Open(const WindowDef& inDef, std::string& outError) {
#ifndef __EMSCRIPTEN__
  // In a browser the page is the display; elsewhere a missing one is said plainly before SDL guesses.
  const auto unset = [](const char* inName) {
    const char* value = std::getenv(inName);
    return value == nullptr || *value == '\0';
  };
  if (!inDef.hidden && unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
    outError = "no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    outError = std::string("no display could be opened: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drawing off screen: right for hidden windows (screenshots, tests),
  // but a game played there would run on with nothing to see.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (!inDef.hidden && (driver == "offscreen" || driver == "dummy")) {
    SDL_Quit();
    outError = "no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  // WebGL 2, which is GL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  // A phone-shaped window that fits the desktop: shrink both sides alike when the screen is smaller.
  int width = inDef.width;
  int height = inDef.height;
  SDL_Rect usable;
  if (!inDef.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h) {
    width = width * usable.h / height;
    height = usable.h;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= inDef.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  auto state = std::make_unique<State>();
  state->window = SDL_CreateWindow(inDef.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, flags);
  if (state->window == nullptr) {
    outError = std::string("cannot open a window: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  state->context = SDL_GL_CreateContext(state->window);
  if (state->context == nullptr) {
    outError = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(state->window);
    SDL_Quit();
    return nullptr;
  }
  SDL_GL_MakeCurrent(state->window, state->context);
  SDL_GL_SetSwapInterval(inDef.vsync ? 1 : 0);
  return std::unique_ptr<Window>(new Window(std::move(state)));
}

Window::Window(std::unique_ptr<State> inState) : mState(std::move(inState)) {}

Window::~Window() {
  SDL_GL_DeleteContext(mState->context);
  SDL_DestroyWindow(mState->window);
  SDL_Quit();
}

WindowEvents Window::Poll(InputState& ioInput) {
  WindowEvents events;
  const ScreenArea area = mState->Area(GetWidth(), GetHeight());
  ioInput.screenWidth = static_cast<int>(std::lround(area.size.x));
  ioInput.screenHeight = static_cast<int>(std::lround(area.size.y));
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
      case SDL_APP_WILLENTERBACKGROUND:
        ReadAppEvent(event, events);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ReadKey(event, ioInput);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONUP:
        mState->ReadMouse(event, area, ioInput, events);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        mState->ReadFinger(event, area, ioInput, events);
        break;
      default:
        break;
    }
  }
  return events;
}

void Window::SetScreenArea(Vec2 inTopLeft, Vec2 inSize) {
  mState->areaSet = true;
  mState->areaTopLeft = inTopLeft;
  mState->areaSize = inSize;
}

void Window::PostTap(Vec2 inPosition) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.windowID = SDL_GetWindowID(mState->window);
  event.button.which = 0;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = SDL_PRESSED;
  event.button.clicks = 1;
  event.button.x = static_cast<Sint32>(inPosition.x);
  event.button.y = static_cast<Sint32>(inPosition.y);
  SDL_PushEvent(&event);
  event.type = SDL_MOUSEBUTTONUP;
  event.button.state = SDL_RELEASED;
  SDL_PushEvent(&event);
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(mState->window);
}

int Window::GetWidth() const {
  int width = 0;
  SDL_GetWindowSize(mState->window, &width, nullptr);
  return width;
}

int Window::GetHeight() const {
  int height = 0;
  SDL_GetWindowSize(mState->window, nullptr, &height);
  return height;
}

int Window::GetDrawableWidth() const {
  int width = 0;
  SDL_GL_GetDrawableSize(mState->window, &width, nullptr);
  return width;
}

int Window::GetDrawableHeight() const {
  int height = 0;
  SDL_GL_GetDrawableSize(mState->window, nullptr, &height);
  return height;
}

}  // namespace velmora
