#pragma once

#include "platform/Component.h"

namespace velmora {

/// Writes the credits scene's title and headings in the current language at the scene's start.
class TranslationSSUScene : public Component {
 public:
  void OnCreate() override;

  Object* titleText = nullptr;
  Object* subTitle1Text = nullptr;
  Object* subTitle2Text = nullptr;
  Object* subTitle3Text = nullptr;
};

}  // namespace velmora
