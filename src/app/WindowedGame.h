#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace velmora {

class Engine;
class Log;
class Renderer;
class UiRenderer;
class Window;

/// How a windowed game is set up.
struct WindowedGameDef {
  std::string scene = "TitleScene";
  bool hidden = false;  ///< no window on the desktop: screenshots, tests, benchmarks
  int width = 540;      ///< window points; the picture keeps 9:16 inside whatever shape this is
  int height = 960;
  bool vsync = true;
  bool sound = true;       ///< OpenAL output; without it sounds are only recorded
  uint64_t seed = 0;       ///< 0 draws a seed from the system
  bool persistent = true;  ///< progress in the data folder; otherwise in memory only
  std::string dataDir;     ///< the data folder option (empty: the default folder)
  int language = 0;        ///< a language number sets it first; 0 keeps the stored one
  /// Registers the scenes the game can load; empty registers the game's own four.
  std::function<void(Engine&)> registerScenes;
  /// The scenes whose texts the fonts are prepared for at the start (see GameCharacters); empty: all.
  std::vector<std::string> textScenes;
  /// Where log lines go; empty is standard error.
  std::function<void(std::string_view)> logSink;
};

/// The game in a window: the services, the window with its renderer and UI, and the engine playing the
/// scenes. One per process (it owns the window).
class WindowedGame {
 public:
  /// Null, with the reason in outError, when no window or no OpenGL 3.3 can be had or the scene is unknown;
  /// null with outError empty when another copy of the game uses the data folder (the log has said so).
  static std::unique_ptr<WindowedGame> Open(const WindowedGameDef& inDef, std::string& outError);
  ~WindowedGame();
  WindowedGame(const WindowedGame&) = delete;
  WindowedGame& operator=(const WindowedGame&) = delete;

  /// Reads the window's events into the input and the UI; false once the window is to close. Leaving the
  /// app (closed, signalled, sent to the background) lets the scene save and flushes the store first.
  bool HandleEvents();
  /// Runs one frame of the game and draws it; false once the game has asked to quit (after saving).
  bool Frame(float inFrameTime, bool inPresent = true);
  /// Draws the scene as it stands, without running a frame of the game.
  void Draw(bool inPresent = true);
  /// A tap at a window point, read by the next HandleEvents.
  void Tap(Vec2 inWindowPoint);

  /// The last frame's pixels, RGBA rows from the top, and their size.
  std::vector<uint8_t> ReadPixels(int& outWidth, int& outHeight) const;
  /// The window pixel where a world point appears with the current camera, if it lies in front of it.
  bool ProjectToWindow(Vec3 inWorld, Vec2& outWindowPoint) const;

  Engine& GetEngine();
  Renderer& GetRenderer();
  UiRenderer& GetUi();
  Window& GetWindow();

 private:
  struct State;
  explicit WindowedGame(std::unique_ptr<State> inState);
  std::unique_ptr<State> mState;
};

/// Every character the texts of the scenes hold in every language: each scene is built once per language
/// on headless services, the way it starts in play, and run for one frame.
std::set<char32_t> GameCharacters(const std::function<void(Engine&)>& inRegisterScenes,
                                  const std::vector<std::string>& inScenes);

}  // namespace velmora
