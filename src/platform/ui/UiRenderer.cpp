/*
 * Turns a scene's UI elements into Dear ImGui draw commands on the background draw list and
 * renders them with the OpenGL 3 backend. Each frame, Draw first records the characters of the
 * texts, rebuilds the font atlas if a new character or a changed scale calls for it, and only then
 * starts the ImGui frame and draws the elements, then the banners over them. Text goes through a
 * cache of layouts, measured with the same fonts that later draw it. All of this shares one State,
 * which also holds the ImGui context.
 */
#include "platform/ui/UiRenderer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/TextLayout.h"
#include "platform/UiInput.h"
#include "platform/ui/Fonts.h"

namespace velmora {

namespace {

/// The sizes the atlas holds, in canvas pixels; a text takes the smallest that is not smaller than its own
/// size (or the largest) and scales it down, so every size stays sharp.
constexpr float kBakedSizes[] = {11.0f, 14.0f, 20.0f, 28.0f, 40.0f, 56.0f, 80.0f};
constexpr size_t kMaxLayouts = 4096;

ImU32 ToImColor(Color inColor) {
  return ImGui::ColorConvertFloat4ToU32(
      ImVec4(std::clamp(inColor.r, 0.0f, 1.0f), std::clamp(inColor.g, 0.0f, 1.0f),
             std::clamp(inColor.b, 0.0f, 1.0f), std::clamp(inColor.a, 0.0f, 1.0f)));
}

float Luminance(Color inColor) {
  return 0.299f * inColor.r + 0.587f * inColor.g + 0.114f * inColor.b;
}

}  // namespace

struct UiRenderer::State {
  Log* log = nullptr;
  TextureLookup textures;
  ImGuiContext* context = nullptr;
  std::set<char32_t> characters;  ///< what the atlas was asked to hold
  std::set<char32_t> missing;
  std::map<char32_t, std::string> firstTextOf;  ///< a text that shows the character, for the log
  std::vector<std::vector<ImWchar>> ranges;     ///< kept alive while the atlas refers to them
  std::vector<ImFont*> fonts;                   ///< one per baked size
  float bakedScale = 0.0f;
  bool rebuild = true;
  // Set once the backend's first frame has begun; before that it has no font texture to replace,
  // so Build leaves the device alone.
  bool deviceReady = false;
  int drawCalls = 0;
  using LayoutKey = std::tuple<std::string, float, float, float>;
  std::map<LayoutKey, TextLayout> layouts;

  // Rebuilds the whole atlas for one scale: plans which font file supplies which character, then
  // adds every baked size from those files. The old ImFont pointers die with the atlas contents,
  // so nothing may hold on to them across this call.
  void Build(float inScale) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // The atlas is emptied before `ranges`, since its font entries point into those lists.
    atlas.Clear();
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = 0;
    ranges.clear();
    fonts.clear();
    // The atlas holds the Basic Multilingual Plane only; nothing the game writes lies beyond it.
    std::set<char32_t> wanted;
    for (char32_t c : characters) {
      if (c <= 0xFFFF)
        wanted.insert(c);
      else
        missing.insert(c);
    }
    const FontPlan plan = PlanFonts(wanted, "DejaVu Sans", true);
    for (char32_t c : plan.missing) {
      // A character enters `missing` once, so later rebuilds do not log it again. Characters given
      // at creation may have no entry in `firstTextOf`; the line then goes out without a text.
      if (missing.insert(c).second) {
        auto text = firstTextOf.find(c);
        log->Write("ui: no installed font has " + CodepointName(c) +
                   (text != firstTextOf.end() ? " for \"" + text->second + "\"" : std::string()));
      }
    }
    for (const FontPlan::Part& part : plan.parts) {
      std::vector<ImWchar>& list = ranges.emplace_back();
      for (char32_t c : part.characters) {
        // ImGui wants inclusive pairs of first and last, ended by a zero. A neighbour stretches
        // the last pair: A, B, C, E become 0x41, 0x43, 0x45, 0x45, 0.
        if (!list.empty() && list.back() + 1 == static_cast<ImWchar>(c)) {
          list.back() = static_cast<ImWchar>(c);
        } else {
          list.push_back(static_cast<ImWchar>(c));
          list.push_back(static_cast<ImWchar>(c));
        }
      }
      list.push_back(0);
    }
    for (float size : kBakedSizes) {
      // At scale 1.5 the size 11 is baked at 17, rounded from 16.5; at scale 2.5 the size 80 would
      // be 200 and is held at 160.
      const float pixels = std::clamp(std::round(size * inScale), 6.0f, 160.0f);
      ImFont* font = nullptr;
      for (size_t i = 0; i < plan.parts.size(); ++i) {
        const FontPlan::Part& part = plan.parts[i];
        ImFontConfig config;
        // The first part creates the font and the later parts merge their glyphs into the font
        // added last, so all parts of one size must be added before the next size begins.
        config.MergeMode = i > 0;
        config.FontNo = part.file.index;
        config.PixelSnapH = true;
        // A regular fallback face is made bold to sit beside the bold main face.
        config.FontBuilderFlags = part.bold ? 0 : ImGuiFreeTypeBuilderFlags_Bold;
        ImFont* added = atlas.AddFontFromFileTTF(part.file.path.c_str(), pixels, &config, ranges[i].data());
        if (i == 0) font = added;
      }
      // A plan without parts leaves no font here; ImGui's built-in one takes the place, so `fonts`
      // has an entry for every baked size and FontFor can rely on it.
      if (font == nullptr) font = atlas.AddFontDefault();
      fonts.push_back(font);
    }
    atlas.Build();
    if (deviceReady) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    bakedScale = inScale;
    rebuild = false;
  }

  // Records the characters of a text, leaving out control characters such as line breaks. A new
  // one only asks for a rebuild; Draw carries it out once after all texts are learned, not once
  // per character.
  void Learn(const std::string& inText) {
    for (char32_t c : DecodeUtf8(inText)) {
      if (c < 0x20 || c == 0x7F) continue;
      if (characters.insert(c).second) {
        firstTextOf.emplace(c, inText);
        rebuild = true;
      }
    }
  }

  // The baked sizes rise, so the first match is the smallest that will do. Up to half a pixel of
  // enlargement is accepted: with 14 and 20 baked, 14.4 uses the 14 and 14.6 the 20. Build must
  // have run first.
  ImFont* FontFor(float inPixels) const {
    for (size_t i = 0; i < fonts.size(); ++i) {
      if (fonts[i]->FontSize >= inPixels - 0.5f) return fonts[i];
    }
    return fonts.back();
  }

  /// A text in a rectangle, laid out to fit it (see LayOutText): each line aligned, the block centred from
  /// top to bottom. A text that cannot fit runs past the rectangle at the smallest size rather than lose
  /// lines.
  void Text(ImDrawList& ioList, const std::string& inText, ImVec2 inMin, ImVec2 inMax, float inPixels,
            TextAlign inAlign, ImU32 inColor, float inScale) {
    const float width = std::max(inMax.x - inMin.x, 1.0f);
    const TextLayout& layout = LayoutOf(inText, width, inMax.y - inMin.y, inPixels, inScale);
    const float pixels = layout.pixels;
    ImFont* font = FontFor(pixels);
    const float lineHeight = pixels * kLineSpacing;
    const float side = kSideRoom * pixels;
    // Centres the block, then moves the glyphs to the middle of their line height. For a box from
    // 0 to 100 and two lines of size 20 and height 24: 50 - 24 + 2 = 28, which leaves 28 above and
    // below the text.
    float y = (inMin.y + inMax.y) * 0.5f - lineHeight * static_cast<float>(layout.lines.size()) * 0.5f +
              (lineHeight - pixels) * 0.5f;
    for (const TextLayout::Line& line : layout.lines) {
      float x = inMin.x + side;
      if (inAlign == TextAlign::Center)
        x = (inMin.x + inMax.x - line.width) * 0.5f;
      else if (inAlign == TextAlign::Right)
        x = inMax.x - side - line.width;
      ioList.AddText(font, pixels, ImVec2(std::round(x), std::round(y)), inColor, inText.data() + line.begin,
                     inText.data() + line.end);
      y += lineHeight;
    }
  }

  /// The layout of a text in a box, worked out once and kept while the text and box stay.
  const TextLayout& LayoutOf(const std::string& inText, float inWidth, float inHeight, float inPixels,
                             float inScale) {
    LayoutKey key{inText, inWidth, inHeight, inPixels};
    auto found = layouts.find(key);
    if (found != layouts.end()) return found->second;
    // Counts and timers change their texts often: the cache starts afresh rather than grow without end.
    if (layouts.size() > kMaxLayouts) layouts.clear();
    // Measures with the font that Text will pick for the same size, so the widths the layout
    // decides by are the widths drawn. FLT_MAX and 0 switch off ImGui's own width limit and
    // wrapping.
    const TextMeasure measure = [this](std::string_view inRun, float inSize) {
      return FontFor(inSize)
          ->CalcTextSizeA(inSize, FLT_MAX, 0.0f, inRun.data(), inRun.data() + inRun.size())
          .x;
    };
    // Map entries do not move when others are added, so the reference holds until a later call
    // clears the cache.
    return layouts.emplace(std::move(key), LayOutText(inText, inWidth, inHeight, inPixels, inScale, measure))
        .first->second;
  }

  void Fill(ImDrawList& ioList, const UiElement& inUi, ImVec2 inMin, ImVec2 inMax, float inRounding,
            Color inColor) const {
    if (inColor.a <= 0.0f) return;
    // The rounded picture would stretch its corners with the rectangle; drawn as a shape it keeps them round.
    if (inUi.image == "rounded") {
      // A fifth of the shorter side: 200 by 50 pixels gets corners of 10. `inRounding` plays no
      // part here.
      ioList.AddRectFilled(inMin, inMax, ToImColor(inColor),
                           std::min(inMax.x - inMin.x, inMax.y - inMin.y) * 0.2f);
      return;
    }
    // An empty name, or a lookup that returns 0, falls back to a plain rectangle in the same
    // colour that would have tinted the picture.
    const unsigned texture = inUi.image.empty() ? 0 : textures(inUi.image);
    if (texture != 0) {
      ioList.AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)), inMin, inMax,
                      ImVec2(0, 0), ImVec2(1, 1), ToImColor(inColor));
    } else {
      ioList.AddRectFilled(inMin, inMax, ToImColor(inColor), inRounding);
    }
  }

  void DrawElement(ImDrawList& ioList, const Object& inObject, const UiInput& inInput,
                   const CanvasFit& inFit) {
    const UiElement& ui = *inObject.GetUi();
    const Vec2 lo = inFit.ToPixels({ui.rect.x, ui.rect.y});
    const Vec2 hi = inFit.ToPixels({ui.rect.x + ui.rect.w, ui.rect.y + ui.rect.h});
    const ImVec2 min(lo.x, lo.y);
    const ImVec2 max(hi.x, hi.y);
    const float pixels = static_cast<float>(ui.fontSize) * inFit.scale;
    // Half a unit of slack absorbs small errors in the rectangle. An element over the whole canvas
    // gets square corners, as round ones would let what lies behind show through there.
    const bool wholeCanvas = ui.rect.w >= kCanvasWidth - 0.5f && ui.rect.h >= kCanvasHeight - 0.5f;
    // The radius is capped at 30 percent of the height: at scale 1 an element 20 pixels high gets
    // 6, not 8.
    const float rounding = wholeCanvas ? 0.0f : std::min(8.0f * inFit.scale, (max.y - min.y) * 0.3f);
    switch (ui.kind) {
      case UiKind::Panel:
        Fill(ioList, ui, min, max, rounding, ui.color);
        break;
      case UiKind::Image:
        Fill(ioList, ui, min, max, 0.0f, ui.color);
        break;
      case UiKind::Text:
        if (ui.textEnabled && !ui.text.empty())
          Text(ioList, ui.text, min, max, pixels, ui.align, ToImColor(ui.color), inFit.scale);
        break;
      case UiKind::Button: {
        const bool held = inInput.IsHeld(inObject.GetHandle());
        Color fill = ui.color;
        if (held) fill = Color(Vec3(fill) * 0.75f, fill.a);
        Fill(ioList, ui, min, max, rounding, fill);
        if (fill.a > 0.0f && ui.image.empty())
          ioList.AddRect(min, max, ToImColor(Color(Vec3(fill) * 0.6f, fill.a)), rounding, 0,
                         std::max(1.0f, 1.5f * inFit.scale));
        if (ui.textEnabled && !ui.text.empty()) {
          // Chosen from the button's own colour, not the darkened `fill`, so the caption keeps its
          // colour while the button is held. Pure green, at 0.587, gets dark text and pure red, at
          // 0.299, white; a nearly transparent button gets dark text too.
          const Color caption =
              Luminance(ui.color) > 0.55f || ui.color.a < 0.3f ? Color(0.1f, 0.1f, 0.12f, 1.0f) : Color(1.0f);
          Text(ioList, ui.text, ImVec2(min.x + 4 * inFit.scale, min.y),
               ImVec2(max.x - 4 * inFit.scale, max.y), pixels, ui.align, ToImColor(caption), inFit.scale);
        }
        break;
      }
      case UiKind::Slider: {
        const float height = max.y - min.y;
        const float middle = (min.y + max.y) * 0.5f;
        const float range = ui.maxValue - ui.minValue;
        // An empty range puts the knob at the left end instead of dividing by zero.
        const float t = range != 0.0f ? std::clamp((ui.value - ui.minValue) / range, 0.0f, 1.0f) : 0.0f;
        const float knob = height * 0.42f;
        // The knob's centre stays one radius inside both ends. A slider 200 wide and 40 high has a
        // radius of 16.8; at t = 0.25 the centre lies 16.8 + 166.4 * 0.25 = 58.4 from the left
        // edge.
        const float x = min.x + knob + (max.x - min.x - 2.0f * knob) * t;
        const float track = std::max(height * 0.14f, 2.0f);
        ioList.AddRectFilled(ImVec2(min.x + knob, middle - track), ImVec2(max.x - knob, middle + track),
                             ToImColor(Color(0.22f, 0.22f, 0.26f, 1.0f)), track);
        // A near-white colour gives way to blue, so the filled part stands apart from the
        // near-white knob.
        const Color accent = Luminance(ui.color) > 0.9f ? Color(0.3f, 0.65f, 1.0f, 1.0f) : ui.color;
        ioList.AddRectFilled(ImVec2(min.x + knob, middle - track), ImVec2(x, middle + track),
                             ToImColor(accent), track);
        ioList.AddCircleFilled(ImVec2(x, middle), knob, ToImColor(Color(0.96f, 0.96f, 0.98f, 1.0f)), 24);
        ioList.AddCircle(ImVec2(x, middle), knob, ToImColor(Color(0.35f, 0.35f, 0.4f, 1.0f)), 24,
                         std::max(1.0f, 1.5f * inFit.scale));
        break;
      }
    }
  }

  /// Our own banner: the game's name on a gold-edged strip, never fetched from anywhere.
  void DrawBanner(ImDrawList& ioList, const CanvasFit& inFit) {
    const float w = static_cast<float>(HouseBannerService::kWidth);
    const float h = static_cast<float>(HouseBannerService::kHeight);
    const Vec2 lo = inFit.ToPixels({(kCanvasWidth - w) * 0.5f, 0.0f});
    const Vec2 hi = inFit.ToPixels({(kCanvasWidth + w) * 0.5f, h});
    const ImVec2 min(lo.x, lo.y);
    const ImVec2 max(hi.x, hi.y);
    const float s = inFit.scale;
    ioList.AddRectFilledMultiColor(
        min, max, ToImColor(Color(0.35f, 0.05f, 0.45f, 1)), ToImColor(Color(0.1f, 0.1f, 0.5f, 1)),
        ToImColor(Color(0.05f, 0.05f, 0.3f, 1)), ToImColor(Color(0.25f, 0.02f, 0.3f, 1)));
    ioList.AddRect(min, max, ToImColor(Color(0.95f, 0.75f, 0.25f, 1)), 0.0f, 0, 2.0f * s);
    if (const unsigned coin = textures("coin")) {
      ioList.AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(coin)),
                      ImVec2(min.x + 8 * s, min.y + 7 * s), ImVec2(min.x + 44 * s, min.y + 43 * s));
    }
    Text(ioList, "VELMORA", ImVec2(min.x + 52 * s, min.y + 3 * s), ImVec2(max.x - 8 * s, min.y + 30 * s),
         22 * s, TextAlign::Left, ToImColor(Color(1.0f, 0.88f, 0.35f, 1)), s);
    Text(ioList, "Coin pusher with a slot machine", ImVec2(min.x + 52 * s, min.y + 28 * s),
         ImVec2(max.x - 8 * s, min.y + 46 * s), 13 * s, TextAlign::Left,
         ToImColor(Color(0.9f, 0.9f, 1.0f, 1)), s);
    ioList.AddRectFilled(ImVec2(max.x - 24 * s, min.y + 2 * s), ImVec2(max.x - 2 * s, min.y + 14 * s),
                         ToImColor(Color(1, 1, 1, 0.85f)), 2 * s);
    Text(ioList, "AD", ImVec2(max.x - 24 * s, min.y + 2 * s), ImVec2(max.x - 2 * s, min.y + 14 * s), 10 * s,
         TextAlign::Center, ToImColor(Color(0.2f, 0.2f, 0.3f, 1)), s);
  }
};

std::unique_ptr<UiRenderer> UiRenderer::Create(Log& ioLog, const std::set<char32_t>& inCharacters,
                                               TextureLookup inTextures, std::string& outError) {
  auto state = std::make_unique<State>();
  state->log = &ioLog;
  state->textures = std::move(inTextures);
  state->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(state->context);
  ImGuiIO& io = ImGui::GetIO();
  // Null names stop ImGui from writing its settings and log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
#ifdef __EMSCRIPTEN__
  constexpr const char* kGlslVersion = "#version 300 es";
#else
  constexpr const char* kGlslVersion = "#version 330 core";
#endif
  if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) {
    outError = "the UI cannot draw with this OpenGL";
    // No UiRenderer exists yet whose destructor would free the context, so it is destroyed here.
    ImGui::DestroyContext(state->context);
    return nullptr;
  }
  // The banner's own texts and the digits every counter shows.
  for (char32_t c = 0x20; c < 0x7F; ++c)
    state->characters.insert(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c)
    state->characters.insert(c);
  // These characters do not pass through Learn; the first Draw still builds the atlas because
  // `rebuild` starts as true.
  state->characters.insert(inCharacters.begin(), inCharacters.end());
  return std::unique_ptr<UiRenderer>(new UiRenderer(std::move(state)));
}

UiRenderer::UiRenderer(std::unique_ptr<State> inState) : mState(std::move(inState)) {}

UiRenderer::~UiRenderer() {
  // The backend shuts down on whichever ImGui context is current, so this one is made current
  // first. The backend must go before the context that holds its data, and while the OpenGL
  // context still exists.
  ImGui::SetCurrentContext(mState->context);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(mState->context);
}

void UiRenderer::Draw(const Scene& inScene, const UiInput& inInput,
                      const std::vector<HouseBannerService::Banner>& inBanners, const CanvasFit& inFit) {
  State& s = *mState;
  ImGui::SetCurrentContext(s.context);
  const std::vector<const Object*> order = UiDrawOrder(inScene);
  for (const Object* object : order)
    s.Learn(object->GetUi()->text);
  // A window being dragged to a new size changes the scale every frame; the atlas follows only steps of a
  // tenth, and the sizes in between are drawn from the next larger baked size.
  if (s.rebuild || std::abs(s.bakedScale - inFit.scale) > 0.1f * s.bakedScale) s.Build(inFit.scale);

  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(inFit.width), static_cast<float>(inFit.height));
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  io.DeltaTime = kFrameTime;
  // The atlas must be complete by now: the first call uploads it as a texture, and from then on
  // Build has to replace that texture itself.
  ImGui_ImplOpenGL3_NewFrame();
  s.deviceReady = true;
  ImGui::NewFrame();
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  const Vec2 canvasMin = inFit.ToPixels({0.0f, 0.0f});
  const Vec2 canvasMax = inFit.ToPixels({kCanvasWidth, kCanvasHeight});
  // Cuts off whatever runs past the canvas, such as a text too long for a box near the edge.
  list.PushClipRect(ImVec2(canvasMin.x, canvasMin.y), ImVec2(canvasMax.x, canvasMax.y), false);
  for (const Object* object : order)
    s.DrawElement(list, *object, inInput, inFit);
  for (const HouseBannerService::Banner& banner : inBanners) {
    if (banner.loaded) s.DrawBanner(list, inFit);
  }
  list.PopClipRect();
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  s.drawCalls = 0;
  for (int i = 0; i < data->CmdListsCount; ++i)
    s.drawCalls += data->CmdLists[i]->CmdBuffer.Size;
  ImGui_ImplOpenGL3_RenderDrawData(data);
}

// Filled while the atlas is built, so the characters of a new text can appear here only after the
// next Draw.
const std::set<char32_t>& UiRenderer::GetMissing() const {
  return mState->missing;
}

int UiRenderer::GetDrawCalls() const {
  return mState->drawCalls;
}

// Leaves out the same control characters as Learn, so a set gathered ahead matches what drawing
// will ask for.
void CollectCharacters(const Scene& inScene, std::set<char32_t>& ioCharacters) {
  inScene.ForEachObject([&](const Object& object) {
    if (const UiElement* ui = object.GetUi()) {
      for (char32_t c : DecodeUtf8(ui->text)) {
        if (c >= 0x20 && c != 0x7F) ioCharacters.insert(c);
      }
    }
  });
}

}  // namespace velmora
