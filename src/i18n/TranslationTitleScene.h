#pragma once

#include "platform/Component.h"

namespace velmora {

/// Owns the language number every scene reads, steps it with the two title-screen buttons, keeps it in the
/// store, and writes the title scene's captions in the current language.
class TranslationTitleScene : public Component {
 public:
  static constexpr int GB = 1;   ///< English
  static constexpr int JP = 2;   ///< Japanese
  static constexpr int CN1 = 3;  ///< Chinese, traditional characters
  static constexpr int CN2 = 4;  ///< Chinese, simplified characters
  static constexpr int ES = 5;   ///< Spanish
  static constexpr int FR = 6;   ///< French
  static constexpr int DE = 7;   ///< German
  static constexpr int IT = 8;   ///< Italian
  static constexpr int RU = 9;   ///< Russian

  /// The language of the whole process, 1..i18n::kLanguageCount; set from the store at every start of the
  /// title scene.
  static int languageNum;

  TranslationTitleScene();

  /// Start step: the language from the store (or from the system language on a first run), then the texts.
  void OnCreate() override;

  /// Next language (the last wraps to 1), stored under "languageNum", then the title reloads.
  void ChangeLanguageAdd();
  /// Previous language (1 wraps to the last), stored under "languageNum", then the title reloads.
  void ChangeLanguageSub();
  /// Loads "TitleScene" anew so that every caption is written again.
  void MyLoadScene();

  Object* titleText = nullptr;
  Object* playText = nullptr;
  Object* dataText = nullptr;
  Object* ssuText = nullptr;
  Object* QuitText = nullptr;
  Object* nowLanguageText = nullptr;

 private:
  void WriteTexts();
};

}  // namespace velmora
