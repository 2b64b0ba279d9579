#pragma once

#include "platform/Component.h"

namespace velmora {

/// Writes the records scene's headings in the current language at the scene's start.
class TranslationDataScene : public Component {
 public:
  void OnCreate() override;

  Object* dataText = nullptr;
  Object* coinText = nullptr;
  Object* debtCoinText = nullptr;
  Object* gameText = nullptr;
};

}  // namespace velmora
