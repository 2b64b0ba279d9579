/*
 * Paints the game's pictures in memory by name. Shapes and text masks are blended onto a Canvas,
 * which is then converted to 8-bit RGBA. PaintPicture chooses the painter: reel strips are
 * assembled from symbol tiles, single symbols go through PaintSymbol, and other names have their
 * own branches. Painters work from back to front, so the order of their calls decides what covers
 * what. ReelStripPicture and StripEntryAtU rely on the same shift of 5 entries between strip entry
 * and texture cell, so the two must change together.
 */
#include "content/Pictures.h"

#include <array>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "content/Meshes.h"
#include "platform/Math.h"

namespace velmora {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// A float RGBA canvas that shapes are blended onto with anti-aliased edges.
class Canvas {
 public:
  // The canvas starts fully clear, so whatever no shape touches stays transparent in the picture.
  Canvas(int inWidth, int inHeight)
      : mWidth(inWidth), mHeight(inHeight), mPixels(inWidth * inHeight, Color(0)) {}

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  // At and Get do no bounds check, so x and y must lie on the canvas; Blend is the call that drops
  // pixels outside it.
  Color& At(int x, int y) { return mPixels[static_cast<size_t>(y * mWidth + x)]; }
  Color Get(int x, int y) const { return mPixels[static_cast<size_t>(y * mWidth + x)]; }

  // Lays a colour over the pixel, with its alpha scaled by the coverage. Stored colours are not
  // premultiplied, hence the division by the resulting alpha: white at coverage 0.5 on a clear
  // pixel gives rgb 0.5 / 0.5 = 1 with alpha 0.5, so soft edges do not darken.
  void Blend(int x, int y, Color inColor, float inCoverage) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || inCoverage <= 0.0f) return;
    const float a = std::clamp(inColor.a * inCoverage, 0.0f, 1.0f);
    Color& dst = At(x, y);
    const float outA = a + dst.a * (1.0f - a);
    // Keeps the division below from dividing by zero.
    if (outA <= 0.0f) return;
    const Vec3 rgb = (Vec3(inColor) * a + Vec3(dst) * dst.a * (1.0f - a)) / outA;
    dst = Color(rgb, outA);
  }

  /// Fills the points where inInside holds, 4 x 4 samples a pixel, coloured by inPaint.
  void Fill(float x0, float y0, float x1, float y1, const std::function<bool(Vec2)>& inInside,
            const std::function<Color(Vec2)>& inPaint) {
    // The bounds only limit which pixels are tested, so they must enclose the shape; anything
    // outside them is cut off. They are clipped to the canvas, which lets shapes hang over its
    // edge.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(mWidth - 1, static_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(mHeight - 1, static_cast<int>(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y) {
      for (int x = ix0; x <= ix1; ++x) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy) {
          for (int sx = 0; sx < 4; ++sx) {
            // The samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in both directions. A pixel
            // whose left half is inside counts 8 of 16 and is blended at coverage 0.5.
            if (inInside({static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                          static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f}))
              ++inside;
          }
        }
        // The paint function runs once a pixel, at its centre, so only the shape's edge is
        // anti-aliased, not steps inside the paint.
        if (inside > 0)
          Blend(x, y, inPaint({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}),
                static_cast<float>(inside) / 16.0f);
      }
    }
  }

  void Ellipse(Vec2 inCentre, Vec2 inRadius, const std::function<Color(Vec2)>& inPaint) {
    Fill(
        inCentre.x - inRadius.x, inCentre.y - inRadius.y, inCentre.x + inRadius.x, inCentre.y + inRadius.y,
        [&](Vec2 p) {
          // Dividing by the radii turns the ellipse into a unit circle; both radii must be
          // non-zero.
          const Vec2 d = (p - inCentre) / inRadius;
          return glm::dot(d, d) <= 1.0f;
        },
        inPaint);
  }
  void Circle(Vec2 inCentre, float inRadius, Color inColor) {
    // Capturing by reference is enough here, as Fill has finished with the function before this
    // call returns.
    Ellipse(inCentre, Vec2(inRadius), [&](Vec2) { return inColor; });
  }
  void Polygon(const std::vector<Vec2>& inPoints, const std::function<Color(Vec2)>& inPaint) {
    // The limits start inverted, so the first point replaces both; they end as the box around the
    // polygon.
    Vec2 lo(1e9f);
    Vec2 hi(-1e9f);
    for (Vec2 p : inPoints) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    Fill(
        lo.x, lo.y, hi.x, hi.y, [&](Vec2 p) { return InsidePolygon(inPoints, p); }, inPaint);
  }
  void Polygon(const std::vector<Vec2>& inPoints, Color inColor) {
    Polygon(inPoints, [&](Vec2) { return inColor; });
  }
  void RoundRect(Vec2 inMin, Vec2 inMax, float inRadius, const std::function<Color(Vec2)>& inPaint) {
    Fill(
        inMin.x, inMin.y, inMax.x, inMax.y,
        [&](Vec2 p) {
          // The nearest point of the rectangle shrunk by the radius. Along the sides the distance
          // to it is measured straight out, at the corners from the corner circle's centre. The
          // radius may be at most half the shorter side, or the clamp's limits would cross.
          const Vec2 c = glm::clamp(p, inMin + inRadius, inMax - inRadius);
          return p.x >= inMin.x && p.x <= inMax.x && p.y >= inMin.y && p.y <= inMax.y &&
                 glm::length(p - c) <= inRadius;
        },
        inPaint);
  }
  void RoundRect(Vec2 inMin, Vec2 inMax, float inRadius, Color inColor) {
    RoundRect(inMin, inMax, inRadius, [&](Vec2) { return inColor; });
  }
  /// A thick line with round ends.
  void Line(Vec2 inFrom, Vec2 inTo, float inWidth, Color inColor) {
    const float r = inWidth * 0.5f;
    Fill(
        std::min(inFrom.x, inTo.x) - r, std::min(inFrom.y, inTo.y) - r, std::max(inFrom.x, inTo.x) + r,
        std::max(inFrom.y, inTo.y) + r,
        [&](Vec2 p) {
          const Vec2 d = inTo - inFrom;
          // The position of the nearest point along the line, 0 at the start and 1 at the end.
          // Clamping it makes the ends round. The two ends must differ, as the squared length is
          // the divisor.
          const float t = std::clamp(glm::dot(p - inFrom, d) / glm::dot(d, d), 0.0f, 1.0f);
          return glm::length(p - (inFrom + d * t)) <= r;
        },
        [&](Vec2) { return inColor; });
  }

  /// Blends a coverage mask (0..1 a pixel, the canvas's size) coloured by inPaint.
  void Mask(const std::vector<float>& inMask, const std::function<Color(Vec2)>& inPaint) {
    // The mask is read row by row with the canvas's width, so it must hold at least width * height
    // values.
    for (int y = 0; y < mHeight; ++y) {
      for (int x = 0; x < mWidth; ++x) {
        const float coverage = inMask[static_cast<size_t>(y * mWidth + x)];
        if (coverage > 0.0f)
          Blend(x, y, inPaint({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}), coverage);
      }
    }
  }

  Picture ToPicture() const {
    Picture picture;
    picture.width = mWidth;
    picture.height = mHeight;
    picture.rgba.resize(static_cast<size_t>(mWidth * mHeight * 4));
    // Rows keep their order and alpha stays separate from the colour. Channels are clamped, then
    // rounded to the nearest byte: 0.5 becomes 127.5 and is stored as 128.
    for (size_t i = 0; i < mPixels.size(); ++i) {
      for (int c = 0; c < 4; ++c)
        picture.rgba[i * 4 + static_cast<size_t>(c)] =
            static_cast<uint8_t>(std::lround(std::clamp(mPixels[i][c], 0.0f, 1.0f) * 255.0f));
    }
    return picture;
  }

 private:
  // Counts the edges crossed by a ray from the point toward greater x; an odd count means inside.
  // The last point is joined to the first, so outlines need not repeat it, and their direction
  // does not matter.
  static bool InsidePolygon(const std::vector<Vec2>& inPoints, Vec2 inPoint) {
    bool inside = false;
    for (size_t i = 0, j = inPoints.size() - 1; i < inPoints.size(); j = i++) {
      const Vec2 a = inPoints[i];
      const Vec2 b = inPoints[j];
      // One end must be strictly below the ray's height and the other not, so a corner shared by
      // two edges is not counted twice. It also skips level edges, whose height difference would
      // make the division below fail.
      if ((a.y > inPoint.y) != (b.y > inPoint.y) &&
          inPoint.x < (b.x - a.x) * (inPoint.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
    return inside;
  }

  int mWidth;
  int mHeight;
  // Row after row, x running fastest; rgb is not multiplied by alpha.
  std::vector<Color> mPixels;
};

/// The mask grown by a radius: the outline drawn under a text.
std::vector<float> Dilate(const std::vector<float>& inMask, int inWidth, int inHeight, int inRadius) {
  // Written to a separate buffer: growing in place would read pixels already grown and spread the
  // mask too far.
  std::vector<float> result(inMask.size(), 0.0f);
  for (int y = 0; y < inHeight; ++y) {
    for (int x = 0; x < inWidth; ++x) {
      float best = 0.0f;
      for (int dy = -inRadius; dy <= inRadius; ++dy) {
        for (int dx = -inRadius; dx <= inRadius; ++dx) {
          const int sx = x + dx;
          const int sy = y + dy;
          // Keeps the search to a disc, so corners of the outline come out round rather than
          // square. The work a pixel grows with the square of the radius.
          if (sx < 0 || sy < 0 || sx >= inWidth || sy >= inHeight || dx * dx + dy * dy > inRadius * inRadius)
            continue;
          best = std::max(best, inMask[static_cast<size_t>(sy * inWidth + sx)]);
        }
      }
      result[static_cast<size_t>(y * inWidth + x)] = best;
    }
  }
  return result;
}

// t is clamped, so gradients hold their end colours beyond their range.
Color Mix(Color a, Color b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

/// A vertical gradient between two colours over a height range.
std::function<Color(Vec2)> Vertical(Color inTop, Color inBottom, float inY0, float inY1) {
  // Captures by value, because the function is used after this call has returned. The two heights
  // must differ.
  return [=](Vec2 p) { return Mix(inTop, inBottom, (p.y - inY0) / (inY1 - inY0)); };
}

void PaintSeven(Canvas& ioCanvas, const TextMasker& inText, Color inLight, Color inDark, Color inEdge) {
  const int w = ioCanvas.Width();
  const int h = ioCanvas.Height();
  const std::vector<float> mask = inText("7", w, h, {w * 0.5f, h * 0.52f}, h * 0.78f, w * 0.9f);
  // The grown mask goes down first and the glyph over it, which leaves only a rim of the edge
  // colour showing. On a 128 wide canvas the rim is 128 / 28 = 4 pixels; small canvases keep at
  // least 2.
  ioCanvas.Mask(Dilate(mask, w, h, std::max(2, w / 28)), [&](Vec2) { return inEdge; });
  ioCanvas.Mask(mask, Vertical(inLight, inDark, h * 0.12f, h * 0.9f));
}

void PaintRedSeven(Canvas& ioCanvas, const TextMasker& inText) {
  PaintSeven(ioCanvas, inText, Color(1.0f, 0.3f, 0.25f, 1), Color(0.7f, 0.0f, 0.02f, 1),
             Color(0.25f, 0.0f, 0.0f, 1));
}

/// The reels' own red seven three times across a gold line: the second seven is the centre row's line.
void PaintSevenRow(Canvas& ioCanvas, const TextMasker& inText) {
  // The same 0.52 of the height at which PaintSeven places its glyph, so the line runs behind the
  // middle of the sevens. Change both together.
  const float middle = static_cast<float>(ioCanvas.Height()) * 0.52f;
  // With width 8 the round ends reach 4 pixels past each end point, exactly to the canvas's sides.
  ioCanvas.Line({4.0f, middle}, {static_cast<float>(ioCanvas.Width()) - 4.0f, middle}, 8.0f,
                Color(1.0f, 0.8f, 0.25f, 1.0f));
  const int cell = ioCanvas.Width() / 3;
  // PaintSeven sizes itself from its canvas, so one seven is painted on a canvas of a single cell
  // and copied three times.
  Canvas seven(cell, ioCanvas.Height());
  PaintRedSeven(seven, inText);
  const int top = 0;
  for (int i = 0; i < 3; ++i) {
    // Pixels left over when the width does not divide by 3 are split between both sides; at 384
    // the cells start at 0, 128 and 256.
    const int left = (ioCanvas.Width() - 3 * cell) / 2 + i * cell;
    for (int y = 0; y < seven.Height(); ++y) {
      for (int x = 0; x < cell; ++x) {
        const Color c = seven.Get(x, y);
        // The alpha is passed as coverage with an opaque colour. Left in the colour as well, it
        // would be multiplied in twice and thin out the soft edges.
        ioCanvas.Blend(left + x, top + y, Color(Vec3(c), 1.0f), c.a);
      }
    }
  }
}

void PaintBar(Canvas& ioCanvas, const TextMasker& inText) {
  // Coordinates are written for a canvas 128 wide and scaled by s, so the same drawing fits strip
  // cells of another size. The other painters with an s do the same.
  const float s = static_cast<float>(ioCanvas.Width()) / 128.0f;
  ioCanvas.RoundRect(Vec2(6, 34) * s, Vec2(122, 94) * s, 10 * s, Color(0.85f, 0.65f, 0.15f, 1));
  ioCanvas.RoundRect(Vec2(11, 39) * s, Vec2(117, 89) * s, 7 * s,
                     Vertical(Color(0.2f, 0.2f, 0.22f, 1), Color(0.02f, 0.02f, 0.03f, 1), 39 * s, 89 * s));
  const std::vector<float> mask =
      inText("BAR", ioCanvas.Width(), ioCanvas.Height(), Vec2(64, 64.5f) * s, 30 * s, 96 * s);
  ioCanvas.Mask(mask, Vertical(Color(1, 1, 1, 1), Color(0.8f, 0.8f, 0.85f, 1), 48 * s, 80 * s));
}

void PaintCherry(Canvas& ioCanvas) {
  const float s = static_cast<float>(ioCanvas.Width()) / 128.0f;
  const Color stem(0.3f, 0.5f, 0.12f, 1);
  // The stems come first, so the leaf and the fruit cover their ends.
  ioCanvas.Line(Vec2(40, 84) * s, Vec2(62, 22) * s, 6 * s, stem);
  ioCanvas.Line(Vec2(88, 90) * s, Vec2(64, 22) * s, 6 * s, stem);
  ioCanvas.Ellipse(Vec2(78, 24) * s, Vec2(20, 9) * s, [](Vec2) { return Color(0.2f, 0.62f, 0.15f, 1); });
  for (Vec2 centre : {Vec2(40, 88), Vec2(88, 94)}) {
    const Vec2 c = centre * s;
    ioCanvas.Circle(c, 27 * s, Color(0.45f, 0.0f, 0.04f, 1));
    ioCanvas.Ellipse(c, Vec2(24 * s), [&](Vec2 p) {
      // The gradient is centred up and to the left of the fruit, which makes it look lit from
      // there. At the far side the distance is about 11.3 + 24 = 35.3 of 34, so the darkest colour
      // is just reached.
      const float t = glm::length(p - (c + Vec2(-8, -8) * s)) / (34 * s);
      return Mix(Color(1.0f, 0.25f, 0.25f, 1), Color(0.7f, 0.0f, 0.06f, 1), t);
    });
    ioCanvas.Ellipse(c + Vec2(-9, -10) * s, Vec2(6, 4) * s,
                     [](Vec2) { return Color(1, 0.85f, 0.85f, 0.9f); });
  }
}

void PaintWatermelon(Canvas& ioCanvas) {
  const float s = static_cast<float>(ioCanvas.Width()) / 128.0f;
  const Vec2 c = Vec2(64, 34) * s;
  // Draws a half disc below the flat top at c.y. The calls below go from large to small, each
  // covering the middle of the last, so the rind shows as bands 6, 4 and 4 wide around the flesh.
  auto half = [&](float inRadius, Color inColor) {
    ioCanvas.Fill(
        c.x - inRadius, c.y, c.x + inRadius, c.y + inRadius,
        [&](Vec2 p) { return p.y >= c.y && glm::length(p - c) <= inRadius; }, [&](Vec2) { return inColor; });
  };
  half(60 * s, Color(0.1f, 0.42f, 0.12f, 1));
  half(54 * s, Color(0.55f, 0.8f, 0.35f, 1));
  half(50 * s, Color(0.92f, 0.95f, 0.8f, 1));
  half(46 * s, Color(0.93f, 0.16f, 0.2f, 1));
  for (Vec2 seed : {Vec2(44, 52), Vec2(64, 58), Vec2(84, 52), Vec2(54, 70), Vec2(74, 70), Vec2(64, 44)})
    ioCanvas.Ellipse(seed * s, Vec2(3, 5) * s, [](Vec2) { return Color(0.08f, 0.05f, 0.05f, 1); });
}

void PaintBell(Canvas& ioCanvas) {
  const float s = static_cast<float>(ioCanvas.Width()) / 128.0f;
  std::vector<Vec2> outline;
  // The bell's half-width from its crown (y 24) to its flared lip (y 98).
  auto halfWidth = [](float y) {
    const float t = (y - 24.0f) / 74.0f;
    // The first power widens the bell quickly below the crown; the sixth power matters only near
    // the lip. The half-width is 16 at the top and 16 + 26 + 12 = 54 at the bottom, while halfway
    // down the last term adds just 0.19.
    return 16.0f + 26.0f * std::pow(t, 0.6f) + 12.0f * std::pow(t, 6.0f);
  };
  for (int i = 0; i <= 24; ++i) {
    const float y = 24.0f + 74.0f * static_cast<float>(i) / 24.0f;
    outline.push_back(Vec2(64 + halfWidth(y), y) * s);
  }
  // Runs back up the left side, so the points form one closed outline; going down again would make
  // the polygon cross itself.
  for (int i = 24; i >= 0; --i) {
    const float y = 24.0f + 74.0f * static_cast<float>(i) / 24.0f;
    outline.push_back(Vec2(64 - halfWidth(y), y) * s);
  }
  // The clapper and the knob are drawn before the body, which covers the parts of them that reach
  // into it.
  ioCanvas.Circle(Vec2(64, 106) * s, 10 * s, Color(0.75f, 0.5f, 0.08f, 1));
  ioCanvas.Circle(Vec2(64, 18) * s, 8 * s, Color(0.8f, 0.55f, 0.1f, 1));
  ioCanvas.Polygon(outline, [&](Vec2 p) {
    // Shades across the bell, from light at x 36 to dark at x 96.
    const float t = (p.x / s - 36.0f) / 60.0f;
    return Mix(Color(1.0f, 0.93f, 0.45f, 1), Color(0.82f, 0.52f, 0.05f, 1), t);
  });
  ioCanvas.RoundRect(Vec2(20, 94) * s, Vec2(108, 102) * s, 4 * s, Color(0.85f, 0.6f, 0.1f, 1));
  ioCanvas.Ellipse(Vec2(50, 52) * s, Vec2(5, 18) * s, [](Vec2) { return Color(1, 1, 0.85f, 0.7f); });
}

void PaintReplay(Canvas& ioCanvas, const TextMasker& inText) {
  const int w = ioCanvas.Width();
  const int h = ioCanvas.Height();
  const float s = static_cast<float>(w) / 128.0f;
  ioCanvas.RoundRect(Vec2(4, 42) * s, Vec2(124, 86) * s, 10 * s, Color(0.1f, 0.3f, 0.85f, 1));
  ioCanvas.RoundRect(Vec2(8, 46) * s, Vec2(120, 82) * s, 7 * s,
                     Vertical(Color(0.85f, 0.93f, 1.0f, 1), Color(0.6f, 0.78f, 1.0f, 1), 46 * s, 82 * s));
  const std::vector<float> mask = inText("REPLAY", w, h, {w * 0.5f, h * 0.5f}, h * 0.2f, w * 0.8f);
  ioCanvas.Mask(mask,
                Vertical(Color(0.15f, 0.4f, 1.0f, 1), Color(0.02f, 0.12f, 0.6f, 1), h * 0.4f, h * 0.6f));
}

void PaintCoin(Canvas& ioCanvas) {
  const float s = static_cast<float>(ioCanvas.Width()) / 128.0f;
  const Vec2 c = Vec2(64, 64) * s;
  ioCanvas.Circle(c, 60 * s, Color(0.7f, 0.5f, 0.12f, 1));
  ioCanvas.Ellipse(c, Vec2(55 * s), [&](Vec2 p) {
    // Runs from 0 at the top of the disc to 1 at its bottom; the inner disc below does the same
    // with its own radius.
    return Mix(Color(1.0f, 0.9f, 0.5f, 1), Color(0.85f, 0.6f, 0.15f, 1), (p.y - c.y + 55 * s) / (110 * s));
  });
  ioCanvas.Circle(c, 45 * s, Color(0.82f, 0.6f, 0.18f, 1));
  ioCanvas.Ellipse(c, Vec2(42 * s), [&](Vec2 p) {
    return Mix(Color(0.98f, 0.85f, 0.4f, 1), Color(0.9f, 0.68f, 0.2f, 1), (p.y - c.y + 42 * s) / (84 * s));
  });
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, as y grows downward, and steps by 36 degrees. Even points lie on the
    // outer radius and odd ones on the inner, giving five tips.
    const float angle = -kPi * 0.5f + kPi * static_cast<float>(i) / 5.0f;
    const float r = (i % 2 == 0 ? 28.0f : 12.0f) * s;
    star.push_back(c + Vec2(std::cos(angle), std::sin(angle)) * r);
  }
  ioCanvas.Polygon(star, Color(0.78f, 0.55f, 0.12f, 1));
}

void PaintGem(Canvas& ioCanvas, Color inLight, Color inMid, Color inDark) {
  const float s = static_cast<float>(ioCanvas.Width()) / 128.0f;
  const Vec2 c = Vec2(64, 64) * s;
  std::vector<Vec2> outer;
  std::vector<Vec2> table;
  for (int i = 0; i < 8; ++i) {
    // Corners at 22.5 degrees plus steps of 45, so the octagon has level top and bottom edges.
    // Both rings use the same angles, so equal indices line up for the facets.
    const float angle = kPi * (0.125f + 0.25f * static_cast<float>(i));
    outer.push_back(c + Vec2(std::cos(angle), std::sin(angle)) * 58.0f * s);
    table.push_back(c + Vec2(std::cos(angle), std::sin(angle)) * 30.0f * s);
  }
  // An opaque base under the facets: where two soft edges meet, their coverages do not add up to
  // 1, and without it the seams would be partly clear.
  ioCanvas.Polygon(outer, inDark);
  for (int i = 0; i < 8; ++i) {
    const int j = (i + 1) % 8;
    // Facets lit from the top left are lighter.
    const Vec2 mid = (outer[static_cast<size_t>(i)] + outer[static_cast<size_t>(j)]) * 0.5f - c;
    // Facet 0 faces down and right, where the dot product is 1 and the light 0; facet 4 faces up
    // and left and gets 1.
    const float light = 0.5f - 0.5f * glm::dot(glm::normalize(mid), glm::normalize(Vec2(1, 1)));
    ioCanvas.Polygon({outer[static_cast<size_t>(i)], outer[static_cast<size_t>(j)],
                      table[static_cast<size_t>(j)], table[static_cast<size_t>(i)]},
                     Mix(inDark, inLight, light));
  }
  ioCanvas.Polygon(table, inMid);
  // Corners 4 and 5 lie at 202.5 and 247.5 degrees, the upper left side of the table, so the glint
  // agrees with the facets' light.
  ioCanvas.Polygon({table[4], table[5], c}, Mix(inMid, inLight, 0.6f));
  ioCanvas.Ellipse(c + Vec2(-14, -16) * s, Vec2(8, 5) * s, [](Vec2) { return Color(1, 1, 1, 0.8f); });
}

// Ten points alternating between the two radii, the first tip straight up; the centre and radii
// are in canvas pixels.
std::vector<Vec2> StarPoints(Vec2 inCentre, float inOuter, float inInner) {
  std::vector<Vec2> points;
  for (int i = 0; i < 10; ++i) {
    const float angle = -kPi * 0.5f + kPi * static_cast<float>(i) / 5.0f;
    points.push_back(inCentre + Vec2(std::cos(angle), std::sin(angle)) * (i % 2 == 0 ? inOuter : inInner));
  }
  return points;
}

void PaintSymbol(Canvas& ioCanvas, int inSymbol, const TextMasker& inText) {
  switch (inSymbol) {
    case ReelSymbol::Seven:
      PaintRedSeven(ioCanvas, inText);
      break;
    case ReelSymbol::Bar:
      PaintBar(ioCanvas, inText);
      break;
    case ReelSymbol::Cherry:
      PaintCherry(ioCanvas);
      break;
    case ReelSymbol::WaterMelon:
      PaintWatermelon(ioCanvas);
      break;
    case ReelSymbol::Bell:
      PaintBell(ioCanvas);
      break;
    case ReelSymbol::Replay:
      PaintReplay(ioCanvas, inText);
      break;
    // An unknown symbol leaves the canvas as it was.
    default:
      break;
  }
}

Picture ReelStripPicture(int inReel, const TextMasker& inText) {
  const int length = kStripCellLength;
  const int across = kStripCellAcross;
  // The length along the strip is the picture's x and the drum's width its y.
  Canvas strip(length * kStripLength, across);
  const Color paper(0.97f, 0.95f, 0.9f, 1.0f);
  for (int y = 0; y < across; ++y) {
    // A little darker toward the drum's edges, as a printed strip under a curved window.
    const float edge = std::abs((static_cast<float>(y) + 0.5f) / across - 0.5f) * 2.0f;
    for (int x = 0; x < strip.Width(); ++x)
      strip.At(x, y) = Color(Vec3(paper) * (1.0f - 0.12f * edge * edge), 1.0f);
  }
  // Each symbol is painted once, on first use, and reused for later entries showing it. The
  // symbol's value is the index, so values must stay within 0..6.
  std::array<std::optional<Canvas>, 7> symbols;
  const Strip& entries = ReelStrip(inReel);
  for (int entry = 0; entry < kStripLength; ++entry) {
    const int symbol = entries[static_cast<size_t>(entry)];
    if (!symbols[static_cast<size_t>(symbol)]) {
      symbols[static_cast<size_t>(symbol)].emplace(length, length);
      PaintSymbol(*symbols[static_cast<size_t>(symbol)], symbol, inText);
    }
    const Canvas& picture = *symbols[static_cast<size_t>(symbol)];
    // Entry i's cell begins at u = (i - 5) / 21, so the offset of stop position p centres entry p.
    const int cell = ((entry - 5) % kStripLength + kStripLength) % kStripLength;
    const int x0 = cell * length;
    // Centres the symbol across the drum, with equal margins of paper on both sides.
    const int y0 = (across - length) / 2;
    // The strip runs down the drum along u, so the upright symbol is laid in transposed: its x across the
    // drum (v), its y along the strip (u).
    for (int sy = 0; sy < length; ++sy) {
      for (int sx = 0; sx < length; ++sx) {
        const Color c = picture.Get(sx, sy);
        strip.Blend(x0 + sy, y0 + sx, Color(Vec3(c), 1.0f), c.a);
      }
    }
    // The dividing line takes the first column of each cell and is drawn after the symbol, so it
    // stays visible over it.
    for (int y = 0; y < across; ++y)
      strip.Blend(x0, y, Color(0.55f, 0.52f, 0.48f, 1.0f), 0.6f);
  }
  Picture result = strip.ToPicture();
  // The strip closes into a loop around the drum, its last cell meeting the first.
  result.wraps = true;
  return result;
}

}  // namespace

const Strip& ReelStrip(int inReel) {
  static constexpr std::array<const Strip*, 3> kStrips = {&kReel1, &kReel2, &kReel3};
  // Reels are numbered from 1. Other numbers are clamped, so 0 gives the first reel and 9 the
  // third.
  return *kStrips[static_cast<size_t>(std::clamp(inReel, 1, 3) - 1)];
}

int StripEntryAtU(float inU) {
  // The final % brings a product that reaches the full length back to cell 0.
  const int cell = static_cast<int>(std::floor(Wrap01(inU) * kStripLength)) % kStripLength;
  // Undoes the shift of ReelStripPicture: with 21 entries, u 0.5 gives 10.5, cell 10 and entry 15;
  // u 0.9 gives cell 18 and entry 23 % 21 = 2.
  return (cell + 5) % kStripLength;
}

// Names are compared one after another, and nothing is returned for an unknown one. The picture is
// painted anew on each call, without a cache.
std::optional<Picture> PaintPicture(std::string_view inName, const TextMasker& inText) {
  if (inName == picture::kReelStrip1) return ReelStripPicture(1, inText);
  if (inName == picture::kReelStrip2) return ReelStripPicture(2, inText);
  if (inName == picture::kReelStrip3) return ReelStripPicture(3, inText);
  static const std::array<std::pair<std::string_view, int>, 6> kSymbols = {
      {{picture::kSeven, ReelSymbol::Seven},
       {picture::kBar, ReelSymbol::Bar},
       {picture::kCherry, ReelSymbol::Cherry},
       {picture::kWatermelon, ReelSymbol::WaterMelon},
       {picture::kBell, ReelSymbol::Bell},
       {picture::kReplay, ReelSymbol::Replay}}};
  for (const auto& [name, symbol] : kSymbols) {
    if (name == inName) {
      // Starts clear and has no paper behind the symbol, unlike the strips, so the symbol can lie
      // over any background.
      Canvas canvas(128, 128);
      PaintSymbol(canvas, symbol, inText);
      return canvas.ToPicture();
    }
  }
  if (inName == picture::kSevenRow) {
    Canvas row(3 * 128, 128);
    PaintSevenRow(row, inText);
    return row.ToPicture();
  }
  Canvas canvas(128, 128);
  const Vec2 c(64, 64);
  if (inName == picture::kCoin) {
    PaintCoin(canvas);
  } else if (inName == picture::kGreenGem) {
    PaintGem(canvas, Color(0.6f, 1.0f, 0.6f, 1), Color(0.2f, 0.85f, 0.3f, 1), Color(0.02f, 0.4f, 0.1f, 1));
  } else if (inName == picture::kRedGem) {
    PaintGem(canvas, Color(1.0f, 0.6f, 0.6f, 1), Color(0.9f, 0.1f, 0.15f, 1), Color(0.4f, 0.0f, 0.04f, 1));
  } else if (inName == picture::kStarShape) {
    // The larger, darker star is left showing as an edge around the smaller one, whose gradient
    // spans its height of 64 - 54 = 10 to 64 + 54 = 118.
    canvas.Polygon(StarPoints(c, 62, 26), Color(0.9f, 0.5f, 0.05f, 1));
    canvas.Polygon(StarPoints(c, 54, 22), Vertical(Color(1, 1, 0.6f, 1), Color(1, 0.75f, 0.1f, 1), 10, 118));
  } else if (inName == picture::kGlow) {
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        const float r = glm::length(Vec2(x + 0.5f, y + 0.5f) - c) / 64.0f;
        const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
        // Written directly, so even clear pixels hold white. Squaring the falloff softens the rim:
        // halfway out the alpha is 0.25, and it reaches 0 at radius 64, before the corners.
        canvas.At(x, y) = Color(1, 1, 1, a * a);
      }
    }
  } else if (inName == picture::kRounded) {
    // Fills the canvas to its sides; only the corners are clear.
    canvas.RoundRect({0, 0}, {128, 128}, 24, Color(1, 1, 1, 1));
  } else if (inName == picture::kBarSegment) {
    // A clear margin of 4 pixels keeps neighbouring cells apart, and the grey shows as a frame 8
    // wide around the lighter face.
    canvas.RoundRect({4, 4}, {124, 124}, 12, Color(0.6f, 0.6f, 0.6f, 1));
    canvas.RoundRect({12, 12}, {116, 116}, 8,
                     Vertical(Color(1, 1, 1, 1), Color(0.8f, 0.8f, 0.8f, 1), 12, 116));
  } else if (inName == picture::kArrowLeft) {
    // The tip is at x 18 and the flat side at x 100; the right arrow is its mirror image, x
    // becoming 128 - x.
    canvas.Polygon({{100, 14}, {100, 114}, {18, 64}}, Color(1, 1, 1, 1));
  } else if (inName == picture::kArrowRight) {
    canvas.Polygon({{28, 14}, {110, 64}, {28, 114}}, Color(1, 1, 1, 1));
  } else {
    return std::nullopt;
  }
  return canvas.ToPicture();
}

}  // namespace velmora
