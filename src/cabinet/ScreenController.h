#pragma once

#include <array>
#include <vector>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace velmora {

/// Short productions on the cabinet's screen: the screen darkens behind an overlay, a picture fades in,
/// shows for a while and everything fades out again.
class ScreenController : public Component {
 public:
  void OnCreate() override;
  void OnFrame() override;

  /// Starts production 10 (ten copies of role picture `imageNum`, the first sliding down the screen) or 20
  /// (effect `imageNum` fading in and out); another number stops the running one where it is.
  void OnScreenEvent(int imageNum, int inProductionNum);
  /// Destroys the objects the last production made.
  void DestroyImage();

  Object* screenBlackObj = nullptr;  ///< the dark overlay; its material's alpha is its darkness
  /// Role pictures for production 10, by picture number. A picture fades through the material of its object,
  /// or of its first drawn child when the object has none.
  std::vector<TemplateRef> imageTemplates;
  std::vector<TemplateRef> particleTemplates;  ///< effects for production 20, by picture number

 private:
  static Material& MaterialOf(const Object& inObject);
  static float GetAlpha(const Object& inObject);
  // Replaces only the alpha of the object's material colour.
  void SetAlpha(Object& ioObject, float inAlpha);

  void RolePictures();
  void Effect();
  void WriteColor();

  std::array<ObjectHandle, 10> roleImages{};
  Color color{0.0f, 0.0f, 0.0f, 0.0f};
  float timer = 0.0f;  ///< seconds
  int productionNum = 0;
  int state = 0;
};

}  // namespace velmora
