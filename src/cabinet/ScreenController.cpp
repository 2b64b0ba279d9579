/*
 * Runs one timed production at a time as a state machine stepped by OnFrame. OnScreenEvent creates
 * the objects with alpha 0 and resets state and timer; RolePictures or Effect then fades them
 * together with the overlay. Created objects are held as handles and resolved again on each frame,
 * so one that has gone is skipped. Production 10 destroys its copies when it ends, while
 * production 20 comes to rest in state 0 and leaves its object to DestroyImage.
 */
#include "cabinet/ScreenController.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Assert.h"
#include "platform/Log.h"

namespace velmora {
namespace {

constexpr int kRolePictures = 10;
constexpr int kEffect = 20;
constexpr float kDarkest = 0.8f;      ///< alpha of the overlay and the pictures when fully shown
constexpr float kSlideStopY = 4.75f;  ///< world height at which the sliding picture comes to rest
// The offsets are relative to this object but kSlideStopY is a world height, so moving the object
// up or down changes the length of the slide. At height 0 the picture travels from 8.6 to 4.75.
const Vec3 kPictureOffset{0.0f, 8.6f, 3.9f};
const Vec3 kEffectOffset{0.0f, 4.75f, 3.9f};

std::string FormatFloat(float inValue) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(inValue));
  return text;
}

}  // namespace

void ScreenController::OnCreate() {
  roleImages.fill(ObjectHandle{});
}

Material& ScreenController::MaterialOf(const Object& inObject) {
  // A picture may be drawn by a child of its object, turned to stand upright against the object's rotation.
  const Renderable* renderable = inObject.GetRenderable();
  // Looks at direct children only and stops at the first one that is drawn.
  for (size_t i = 0; !renderable && i < inObject.GetChildren().size(); ++i)
    renderable = inObject.GetChildren()[i]->GetRenderable();
  VELMORA_ASSERT(
      renderable && renderable->material,
      "screen pictures and the overlay need a material of their own, on the object or a drawn child");
  return *renderable->material;
}

float ScreenController::GetAlpha(const Object& inObject) {
  return MaterialOf(inObject).mainColor.a;
}

void ScreenController::SetAlpha(Object& ioObject, float inAlpha) {
  Material& material = MaterialOf(ioObject);
  color = material.mainColor;
  color.a = inAlpha;
  material.mainColor = color;
}

void ScreenController::OnScreenEvent(int imageNum, int inProductionNum) {
  productionNum = inProductionNum;
  state = 1;
  timer = 0.0f;
  const Vec3 origin = GetObject().GetWorldPosition();
  if (productionNum == kEffect) {
    SetAlpha(*screenBlackObj, 0.0f);
    // A negative number turns into a huge index here, so at() throws for it as for any number past
    // the end.
    const TemplateRef& effect = particleTemplates.at(static_cast<size_t>(imageNum));
    Object& made = GetScene().Instantiate(*effect, origin + kEffectOffset, kIdentityRotation);
    roleImages[0] = made.GetHandle();
    SetAlpha(made, 0.0f);
  } else if (productionNum == kRolePictures) {
    SetAlpha(*screenBlackObj, 0.0f);
    const TemplateRef& picture = imageTemplates.at(static_cast<size_t>(imageNum));
    // Turned about the depth axis: the quaternion (x 0, y 0, z 180, w 1), normalised.
    const Quat turned = glm::normalize(Quat(1.0f, 0.0f, 0.0f, 180.0f));
    // The ten copies start on the same spot with the same turn, about 179.4 degrees; slot 0 holds
    // the one that will slide.
    for (ObjectHandle& slot : roleImages) {
      Object& made = GetScene().Instantiate(*picture, origin + kPictureOffset, turned);
      slot = made.GetHandle();
      SetAlpha(made, 0.0f);
    }
  }
}

void ScreenController::DestroyImage() {
  for (ObjectHandle& slot : roleImages) {
    if (Object* made = GetScene().Resolve(slot)) GetScene().Destroy(*made);
    slot = ObjectHandle{};
  }
}

void ScreenController::OnFrame() {
  if (productionNum != kRolePictures && productionNum != kEffect) return;
  timer += GetFrameTime();
  if (productionNum == kRolePictures) {
    RolePictures();
    WriteColor();
  } else {
    Effect();
  }
}

void ScreenController::RolePictures() {
  Scene& scene = GetScene();
  if (state == 1) {
    // The alpha reaches its 0.8 after 1.6 seconds.
    const float alpha = std::min(timer * 0.5f, kDarkest);
    SetAlpha(*screenBlackObj, alpha);
    for (ObjectHandle slot : roleImages) {
      if (Object* made = scene.Resolve(slot)) SetAlpha(*made, alpha);
    }
    // Only the first copy slides, by an amount that grows with the timer.
    if (Object* first = scene.Resolve(roleImages[0])) {
      // The step is taken per frame and grows with the timer, so the slide speeds up. From 8.6 to
      // 4.75 it takes 136 frames at 60 a second, about 2.3 seconds, which is longer than the
      // fade-in.
      Vec3 position = first->GetWorldPosition();
      position.y -= timer / 40.0f;
      if (position.y <= kSlideStopY) {
        position.y = kSlideStopY;
        timer = 0.0f;
        state = 2;
      }
      first->SetWorldPosition(position);
    } else {
      // Without the first copy nothing could reach the stop height, so the state moves on here.
      timer = 0.0f;
      state = 2;
    }
  }
  if (state == 2 && timer >= 1.0f) {
    timer = 0.0f;
    state = 3;
  }
  if (state == 3) {
    GetLog().Write("timer = " + FormatFloat(timer));
    // The fade is subtracted from the current alpha on each frame while it grows itself, so 0.8 is
    // gone in about half a second at 60 frames a second.
    const float fade = timer * 0.125f;
    float overlay = GetAlpha(*screenBlackObj) - fade;
    if (overlay <= 0.0f) {
      overlay = 0.0f;
      // Zero marks the end for the test below, after the pictures' last fade, and makes OnFrame
      // return early from then on.
      productionNum = 0;
    }
    SetAlpha(*screenBlackObj, overlay);
    for (ObjectHandle slot : roleImages) {
      if (Object* made = scene.Resolve(slot)) SetAlpha(*made, std::max(GetAlpha(*made) - fade, 0.0f));
    }
    if (productionNum == 0) {
      state = 0;
      DestroyImage();
    }
  }
}

void ScreenController::Effect() {
  Object* effect = GetScene().Resolve(roleImages[0]);
  if (state == 1) {
    float alpha = timer * 0.5f;
    if (alpha >= kDarkest) {
      alpha = kDarkest;
      timer = 0.0f;
      state = 2;
    }
    SetAlpha(*screenBlackObj, alpha);
  }
  if (state == 2) {
    float alpha = timer * 0.5f;
    if (alpha >= kDarkest) {
      alpha = kDarkest;
      state = 3;
    }
    if (effect) SetAlpha(*effect, alpha);
  }
  // The timer runs on from state 2, so these 3 seconds include the 1.6 of the fade-in and the
  // effect stands at full strength for about 1.4.
  if (state == 3 && timer >= 3.0f) {
    timer = 0.0f;
    state = 4;
  }
  if (state == 4) {
    const float fade = timer * 0.125f;
    SetAlpha(*screenBlackObj, std::max(GetAlpha(*screenBlackObj) - fade, 0.0f));
    // An effect that went away by itself ends the production with the overlay.
    float alpha = effect ? GetAlpha(*effect) - fade : GetAlpha(*screenBlackObj);
    // Overlay and effect both start from 0.8 and lose the same amount, so they run out together.
    // State 0 matches no branch, and nothing more changes until the next OnScreenEvent.
    if (alpha <= 0.0f) {
      alpha = 0.0f;
      state = 0;
    }
    if (effect) SetAlpha(*effect, alpha);
  }
}

void ScreenController::WriteColor() {
  const Color overlay = MaterialOf(*screenBlackObj).mainColor;
  char text[96];
  std::snprintf(text, sizeof text, "color = (%.3f, %.3f, %.3f, %.3f)", static_cast<double>(overlay.r),
                static_cast<double>(overlay.g), static_cast<double>(overlay.b),
                static_cast<double>(overlay.a));
  GetLog().Write(text);
}

}  // namespace velmora
