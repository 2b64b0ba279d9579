#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ads.h"
#include "platform/CanvasFit.h"

namespace velmora {

class Log;
class Scene;
class UiInput;

/// Draws a scene's UI elements with Dear ImGui over the rendered frame, at their canvas rectangles scaled
/// into the fit: panels, pictures, texts (size, alignment, line breaks, colour), buttons, sliders, and the
/// house banners at the top centre.
///
/// Fonts come from fontconfig: DejaVu Sans Bold, with every character it lacks taken from a font that holds
/// it (Droid Sans Fallback for Chinese and Japanese). The font atlas holds the characters it was given at
/// creation and grows by every new character a text shows; a character no font holds is logged once.
class UiRenderer {
 public:
  using TextureLookup = std::function<unsigned(std::string_view)>;

  /// Needs the window's OpenGL context current. inCharacters: every character the game's texts hold, known
  /// in advance so the atlas need not grow while playing.
  static std::unique_ptr<UiRenderer> Create(Log& ioLog, const std::set<char32_t>& inCharacters,
                                            TextureLookup inTextures, std::string& outError);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// Draws into the framebuffer bound now.
  void Draw(const Scene& inScene, const UiInput& inInput,
            const std::vector<HouseBannerService::Banner>& inBanners, const CanvasFit& inFit);

  /// Characters no installed font holds, found so far.
  const std::set<char32_t>& GetMissing() const;
  /// ImGui's draw commands of the last frame.
  int GetDrawCalls() const;

 private:
  struct State;
  explicit UiRenderer(std::unique_ptr<State> inState);
  std::unique_ptr<State> mState;
};

/// The characters every UI text of the scene holds, added to ioCharacters.
void CollectCharacters(const Scene& inScene, std::set<char32_t>& ioCharacters);

}  // namespace velmora
