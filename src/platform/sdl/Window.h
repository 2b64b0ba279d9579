#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace velmora {

class Log;
struct InputState;

/// How the game window is opened.
struct WindowDef {
  std::string title = "Velmora";
  int width = 540;  ///< window points; portrait 9:16 by default
  int height = 960;
  bool hidden = false;  ///< a window nobody sees: screenshots and benchmarks
  bool vsync = true;
};

/// A press, a drag or a release of one finger (the mouse is finger 0), in window points.
struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  int fingerId = 0;
  Vec2 position{0.0f, 0.0f};
};

/// What the events of one poll asked for besides the input state.
struct WindowEvents {
  bool quit = false;     ///< the window was closed or the process was asked to end
  bool leaving = false;  ///< the system sends the app to the background or is terminating it
  std::vector<PointerEvent> pointer;
};

/// The portrait game window with its OpenGL 3.3 core context. One per process.
class Window {
 public:
  /// Null, with the reason in outError, when there is no display or no OpenGL 3.3.
  static std::unique_ptr<Window> Open(const WindowDef& inDef, std::string& outError);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Reads every pending event into the input state: the mouse is a touch with finger id 0, touches keep
  /// their own ids from 1, Escape is the back key, the left arrow is read as held. Positions and the screen
  /// size are those of the screen area; a press outside it is no touch.
  WindowEvents Poll(InputState& ioInput);
  /// The part of the window that plays the phone's screen, in window points (the whole window until set).
  void SetScreenArea(Vec2 inTopLeft, Vec2 inSize);
  /// A press and release at a window point, as if the player had tapped there; goes through Poll like any
  /// other event.
  void PostTap(Vec2 inPosition);
  void SwapBuffers();

  int GetWidth() const;  ///< window points, the unit of input positions
  int GetHeight() const;
  int GetDrawableWidth() const;  ///< framebuffer pixels
  int GetDrawableHeight() const;

 private:
  struct State;
  explicit Window(std::unique_ptr<State> inState);
  std::unique_ptr<State> mState;
};

}  // namespace velmora
