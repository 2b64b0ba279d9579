#pragma once

#include <string>

#include "platform/Scene.h"

namespace velmora {

class AdMobBanner;

/// Small builders for the 2D parts of a scene, on the 540 x 960 canvas (origin top left, y down). Drawing
/// follows creation order, so what is made later lies on top.
namespace widget {

inline constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color kPanelColor{0.06f, 0.07f, 0.12f, 0.94f};
inline constexpr Color kButtonColor{0.85f, 0.55f, 0.12f, 1.0f};
inline constexpr Color kCaptionColor{0.1f, 0.06f, 0.02f, 1.0f};
/// Everything a scene shows stays below the banner strip at the top.
inline constexpr float kBannerStrip = 60.0f;

/// A filled rectangle; with a picture name it draws the picture tinted by the colour.
Object& Panel(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, Color inColor,
              std::string inImage = "");
/// A picture that takes no clicks.
Object& Image(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, std::string inImage,
              Color inColor = kWhite);
/// A text that takes no clicks.
Object& Text(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, std::string inText,
             int inFontSize, Color inColor = kWhite, TextAlign inAlign = TextAlign::Center);
/// A rounded button; its caption is its own text, so a translation can write to the button object.
Object& Button(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, std::string inCaption,
               int inFontSize, OperationBinding inOnClick, Color inColor = kButtonColor);
/// A horizontal slider over a range; changes run the binding.
Object& Slider(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, float inMin, float inMax,
               float inValue, OperationBinding inOnChange);
/// The scene's advertising banner: an object carrying the banner component.
AdMobBanner& Banner(Scene& ioScene);

}  // namespace widget
}  // namespace velmora
