/*
 * Holds the language number the other scenes read and writes the title scene's captions from it. A
 * language button changes the number, stores it and reloads the scene; the new OnCreate then reads
 * it back from the store and writes the texts.
 */
#include "i18n/TranslationTitleScene.h"

#include "bank/StoredKeys.h"
#include "i18n/TextTable.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Store.h"

namespace velmora {

int TranslationTitleScene::languageNum = 1;

namespace {

struct TitleTexts {
  const char* title;
  const char* play;
  const char* data;
  const char* ssu;
  const char* quit;
  const char* nowLanguage;
};

// The ssu column has the same wording as the titles in kSsuTexts, apart from the English capitals.
constexpr i18n::PerLanguage<TitleTexts> kTitleTexts = {{
    {"", "Play", "Data", "Sound Source Used", "Quit", "English"},
    {"Velmora", "ゲーム開始", "データ", "使用音源", "終了", "日本語"},
    {"Velmora", "遊戲開始", "數據", "使用的聲源", "退出", "繁體中文"},
    {"Velmora", "游戏开始", "数据", "使用的声源", "退出", "简体中文"},
    {"Velmora", "Jugar", "Datos", "Fuente de sonido utilizada", "dejar", "Espanol"},
    {"", "Jouer", "Les données", "Source sonore utilisée", "quitter", "Le français"},
    {"", "abspielen", "Daten", "Tonquelle verwendet", "Verlassen", "Deutsch"},
    {"Velmora", "Giocare", "Dati", "Fonte sonora utilizzata", "smettere", "italiano"},
    {"Velmora", "Играть", "Данные", "Используемый источник звука", "уволиться", "русский"},
}};

// The credits caption is long in the three languages with wide characters: it gets a smaller font there.
constexpr int kWideSsuFontSize = 30;

}  // namespace

TranslationTitleScene::TranslationTitleScene() {
  RegisterOperation("ChangeLanguageAdd", [this] { ChangeLanguageAdd(); });
  RegisterOperation("ChangeLanguageSub", [this] { ChangeLanguageSub(); });
  RegisterOperation("MyLoadScene", [this] { MyLoadScene(); });
}

// The stored number is taken as it is; WriteTexts checks its range. Without one, a Japanese system
// starts with 2 and any other with 1.
void TranslationTitleScene::OnCreate() {
  const int systemDefault = GetApp().SystemLanguage() == "Japanese" ? JP : GB;
  languageNum = GetStore().GetInt(key::kLanguageNum, systemDefault);
  WriteTexts();
}

void TranslationTitleScene::ChangeLanguageAdd() {
  // Any number above the last language, a damaged stored one included, starts the cycle again.
  languageNum = languageNum >= i18n::kLanguageCount ? GB : languageNum + 1;
  // Store before reloading: OnCreate overwrites languageNum with the stored number, so an unsaved
  // step would be lost.
  GetStore().SetInt(key::kLanguageNum, languageNum);
  MyLoadScene();
}

// From 1, or from a number below it such as 0, the step goes to 9.
void TranslationTitleScene::ChangeLanguageSub() {
  languageNum = languageNum <= GB ? i18n::kLanguageCount : languageNum - 1;
  GetStore().SetInt(key::kLanguageNum, languageNum);
  MyLoadScene();
}

void TranslationTitleScene::MyLoadScene() {
  GetEngine().LoadScene("TitleScene");
}

void TranslationTitleScene::WriteTexts() {
  if (!i18n::HasTexts(languageNum)) return;
  const TitleTexts& texts = kTitleTexts.For(languageNum);
  // These languages pass size 30 for the credits caption; the others pass 0.
  const bool wide = languageNum == JP || languageNum == CN1 || languageNum == CN2;
  i18n::WriteText(titleText, texts.title);
  i18n::WriteText(playText, texts.play);
  i18n::WriteText(dataText, texts.data);
  i18n::WriteText(ssuText, texts.ssu, wide ? kWideSsuFontSize : 0);
  i18n::WriteText(QuitText, texts.quit);
  i18n::WriteText(nowLanguageText, texts.nowLanguage);
}

}  // namespace velmora
