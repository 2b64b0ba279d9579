#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Art.h"
#include "platform/CanvasFit.h"
#include "platform/Math.h"

namespace velmora {

class Log;
class Scene;

/// What the last frame cost.
struct RenderStats {
  int drawCalls = 0;  ///< of the 3D scene: background, mesh batches, particles
  int instances = 0;  ///< meshes drawn
  int particles = 0;
};

/// The OpenGL 3.3 core forward renderer of the scenes: every object with a Renderable, lit by one directional
/// light and an ambient term, and the particle effects, seen from the object tagged "MainCamera". All pieces
/// of one mesh and texture go in one instanced draw. A frame is drawn offscreen, so the UI can be drawn over
/// it and the result read back.
class Renderer {
 public:
  /// Needs the window's OpenGL context current. Null, with the reason in outError, when the shaders fail.
  /// inArt makes the meshes and pictures the scenes name, each on first use.
  static std::unique_ptr<Renderer> Create(Log& ioLog, ArtMakers inArt, std::string& outError);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Starts a frame of the framebuffer's size: the offscreen target bound and cleared.
  void BeginFrame(int inWidth, int inHeight);
  /// Draws the scene into the canvas's fit; inTime (seconds of the game's running time) moves the particles.
  void DrawScene(const Scene& inScene, double inTime);
  /// Copies the frame to the window; swap the window's buffers after it.
  void Present();
  /// Ends a frame that is not presented (hidden windows): hands the frame's work to the driver, which
  /// otherwise keeps every unpresented frame's buffers queued.
  void Flush();
  /// The frame's pixels, RGBA rows from the top.
  std::vector<uint8_t> ReadPixels() const;

  CanvasFit GetFit() const { return mFit; }
  /// The framebuffer pixel (from the top left) where a world point appeared in the last frame; false when it
  /// lay behind the camera.
  bool Project(Vec3 inWorld, Vec2& outPixel) const;
  RenderStats GetStats() const { return mStats; }
  /// How many objects with this mesh the last frame drew.
  int CountDrawn(std::string_view inMesh) const;
  /// The OpenGL texture of a picture of the art, painted on first use; 0 for a name no picture has.
  unsigned TextureOf(std::string_view inName);

 private:
  struct State;
  explicit Renderer(std::unique_ptr<State> inState);
  std::unique_ptr<State> mState;
  CanvasFit mFit;
  glm::mat4 mViewProjection{1.0f};
  RenderStats mStats;
};

}  // namespace velmora
