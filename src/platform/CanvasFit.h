#pragma once

#include <algorithm>

#include "platform/Math.h"
#include "platform/Ui.h"

namespace velmora {

/// Where the 540 x 960 canvas lies in a framebuffer: scaled to fit whole, centred, the rest left as bars.
struct CanvasFit {
  float left = 0.0f;   ///< framebuffer pixels from the left edge to the canvas
  float top = 0.0f;    ///< framebuffer pixels from the top edge to the canvas
  float scale = 1.0f;  ///< framebuffer pixels per canvas pixel
  int width = 0;       ///< the whole framebuffer
  int height = 0;

  Vec2 ToPixels(Vec2 inCanvas) const { return {left + inCanvas.x * scale, top + inCanvas.y * scale}; }
};

inline CanvasFit FitCanvas(int inWidth, int inHeight) {
  CanvasFit fit;
  fit.width = inWidth;
  fit.height = inHeight;
  fit.scale = std::min(inWidth / kCanvasWidth, inHeight / kCanvasHeight);
  fit.left = (inWidth - kCanvasWidth * fit.scale) * 0.5f;
  fit.top = (inHeight - kCanvasHeight * fit.scale) * 0.5f;
  return fit;
}

}  // namespace velmora
