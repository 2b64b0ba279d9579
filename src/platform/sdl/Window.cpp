/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into game input. Each
 * Poll writes the screen size into the input state, then drains the queue: presses, drags and
 * releases update the touch list and are also returned in order as pointer events. Mouse and
 * finger positions pass through the same shift from window points to the screen area. What must
 * outlast one Poll, such as a held mouse button or the numbers given to fingers, stays in the
 * window's State.
 */
#include "platform/sdl/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Input.h"

namespace velmora {

struct Window::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // True from a left press accepted on the screen area until its release; motion and release are
  // ignored while it is false.
  bool mouseHeld = false;
  bool areaSet = false;
  Vec2 areaTopLeft{0.0f, 0.0f};
  Vec2 areaSize{0.0f, 0.0f};
  std::map<SDL_FingerID, int> fingers;  ///< SDL's finger ids to ours (1, 2, ...)
};

namespace {

void RemoveTouch(InputState& ioInput, int inFingerId) {
  std::erase_if(ioInput.touches, [&](const Touch& touch) { return touch.fingerId == inFingerId; });
}

void SetTouch(InputState& ioInput, int inFingerId, Vec2 inPosition) {
  for (Touch& touch : ioInput.touches) {
    if (touch.fingerId == inFingerId) {
      touch.position = inPosition;
      return;
    }
  }
  ioInput.touches.push_back({inFingerId, inPosition});
}

// Returns the lowest number from 1 that no finger holds, as 0 is the mouse. With 1 and 3 in use
// the next finger gets 2, so numbers are reused after a release.
int FreeFingerId(const std::map<SDL_FingerID, int>& inFingers) {
  int id = 1;
  while (
      std::any_of(inFingers.begin(), inFingers.end(), [&](const auto& entry) { return entry.second == id; }))
    ++id;
  return id;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowDef& inDef, std::string& outError) {
  const auto unset = [](const char* inName) {
    const char* value = std::getenv(inName);
    return value == nullptr || *value == '\0';
  };
  // All three variables must be unset or empty to give up here; a set SDL_VIDEODRIVER leaves the
  // decision to SDL, and the driver check below then judges the result.
  if (!inDef.hidden && unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
    outError = "no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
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
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  // A phone-shaped window that fits the desktop: shrink both sides alike when the screen is smaller.
  int width = inDef.width;
  int height = inDef.height;
  SDL_Rect usable;
  if (!inDef.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h) {
    // The width is scaled before the height is overwritten, because it needs the old height. A 540
    // by 960 window on a desktop with 900 usable points becomes 506 by 900, the integer division
    // dropping the fraction. Multiplying first keeps the ratio from being rounded to zero.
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
  // From here each failure undoes what was already made, in reverse order, since no Window exists
  // yet whose destructor would do it.
  state->context = SDL_GL_CreateContext(state->window);
  if (state->context == nullptr) {
    outError = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(state->window);
    SDL_Quit();
    return nullptr;
  }
  SDL_GL_MakeCurrent(state->window, state->context);
  // The swap interval belongs to the current context, so this has to follow the MakeCurrent call.
  SDL_GL_SetSwapInterval(inDef.vsync ? 1 : 0);
  return std::unique_ptr<Window>(new Window(std::move(state)));
}

Window::Window(std::unique_ptr<State> inState) : mState(std::move(inState)) {}

// The context goes before the window it was made for. SDL_Quit then shuts down the whole library,
// which is why two Windows cannot overlap in one process.
Window::~Window() {
  SDL_GL_DeleteContext(mState->context);
  SDL_DestroyWindow(mState->window);
  SDL_Quit();
}

WindowEvents Window::Poll(InputState& ioInput) {
  WindowEvents events;
  State& s = *mState;
  const Vec2 size =
      s.areaSet ? s.areaSize : Vec2(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
  ioInput.screenWidth = static_cast<int>(std::lround(size.x));
  ioInput.screenHeight = static_cast<int>(std::lround(size.y));
  // Window points to the screen area's, and whether a point lies on the area.
  auto onScreen = [&](float inX, float inY) {
    // With the area's corner at (100, 50), a click at window point (130, 70) becomes (30, 20).
    return Vec2(inX, inY) - (s.areaSet ? s.areaTopLeft : Vec2(0.0f));
  };
  // Points exactly on the area's edges count as inside. Only presses are tested, so a drag that
  // began on the area may go on outside it and report negative positions.
  auto inside = [&](Vec2 inPoint) {
    return inPoint.x >= 0.0f && inPoint.y >= 0.0f && inPoint.x <= size.x && inPoint.y <= size.y;
  };
  // Local to this call, so it tells a click that began in this Poll from one held since an earlier
  // Poll.
  bool mouseWentDown = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        events.quit = true;
        break;
      case SDL_APP_TERMINATING:
        events.leaving = true;
        events.quit = true;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        events.leaving = true;
        break;
      case SDL_KEYDOWN:
        // Key repeats are skipped, so holding Escape raises the flag once per press. Poll raises
        // it but does not lower it.
        if (event.key.repeat == 0 &&
            (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.scancode == SDL_SCANCODE_AC_BACK)) {
          ioInput.backKeyDown = true;
        }
        if (event.key.keysym.sym == SDLK_LEFT) ioInput.leftArrowHeld = true;
        break;
      case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_LEFT) ioInput.leftArrowHeld = false;
        break;
      case SDL_MOUSEBUTTONDOWN: {
        // Touches arrive as finger events; SDL's mouse copies of them would count twice.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        const Vec2 position =
            onScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        // Leaving mouseHeld false here also discards the motion and release that follow a press
        // outside the area.
        if (!inside(position)) break;
        mState->mouseHeld = true;
        mouseWentDown = true;
        ioInput.pointerDown = true;
        ioInput.pointerPosition = position;
        SetTouch(ioInput, 0, position);
        events.pointer.push_back({PointerEvent::Kind::Down, 0, position});
        break;
      }
      case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mState->mouseHeld) break;
        const Vec2 position =
            onScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        ioInput.pointerPosition = position;
        SetTouch(ioInput, 0, position);
        events.pointer.push_back({PointerEvent::Kind::Move, 0, position});
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
            !mState->mouseHeld)
          break;
        const Vec2 position =
            onScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        // A button held since an earlier Poll loses its touch at once; otherwise the touch stays
        // in the list and the flag asks for its removal after the frame. The Up event is reported
        // in both cases.
        mState->mouseHeld = false;
        // A click that went down and up between two frames still has to be seen by one frame.
        if (mouseWentDown)
          ioInput.releaseTouchesAfterFrame = true;
        else
          RemoveTouch(ioInput, 0);
        events.pointer.push_back({PointerEvent::Kind::Up, 0, position});
        break;
      }
      case SDL_FINGERDOWN: {
        // SDL gives finger positions as fractions of the window, so 0.5 across a 540-point window
        // is 270 points before the shift to the area.
        const Vec2 position = onScreen(event.tfinger.x * GetWidth(), event.tfinger.y * GetHeight());
        if (!inside(position)) break;
        const int id = FreeFingerId(mState->fingers);
        mState->fingers[event.tfinger.fingerId] = id;
        // The new finger is already in the map, so a size of one means it is alone. Further
        // fingers add touches and events without taking over the pointer.
        if (mState->fingers.size() == 1) {
          ioInput.pointerDown = true;
          ioInput.pointerPosition = position;
        }
        SetTouch(ioInput, id, position);
        events.pointer.push_back({PointerEvent::Kind::Down, id, position});
        break;
      }
      case SDL_FINGERMOTION: {
        auto found = mState->fingers.find(event.tfinger.fingerId);
        // A finger that went down outside the area was not given a number, so its motion is
        // dropped here and its release below.
        if (found == mState->fingers.end()) break;
        const Vec2 position = onScreen(event.tfinger.x * GetWidth(), event.tfinger.y * GetHeight());
        SetTouch(ioInput, found->second, position);
        events.pointer.push_back({PointerEvent::Kind::Move, found->second, position});
        break;
      }
      case SDL_FINGERUP: {
        auto found = mState->fingers.find(event.tfinger.fingerId);
        if (found == mState->fingers.end()) break;
        const Vec2 position = onScreen(event.tfinger.x * GetWidth(), event.tfinger.y * GetHeight());
        RemoveTouch(ioInput, found->second);
        events.pointer.push_back({PointerEvent::Kind::Up, found->second, position});
        // Erased last, because the lines above still read the finger's number through this
        // iterator; afterwards the number is free again.
        mState->fingers.erase(found);
        break;
      }
      default:
        break;
    }
  }
  return events;
}

// Poll reads the area when it runs, so a change applies from the next Poll, to positions and to
// the reported screen size alike.
void Window::SetScreenArea(Vec2 inTopLeft, Vec2 inSize) {
  mState->areaSet = true;
  mState->areaTopLeft = inTopLeft;
  mState->areaSize = inSize;
}

// Queues both halves of a left click for a later Poll. The position is in window points, not
// relative to the screen area, and loses its fraction. When one Poll reads both halves, the touch
// is kept for a frame by releaseTouchesAfterFrame.
void Window::PostTap(Vec2 inPosition) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.windowID = SDL_GetWindowID(mState->window);
  // Poll drops mouse events marked SDL_TOUCH_MOUSEID, so the tap carries an ordinary mouse id.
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

// On a high-DPI display this can exceed GetWidth, because the window is opened with
// SDL_WINDOW_ALLOW_HIGHDPI; input positions must not be compared with it directly.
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
